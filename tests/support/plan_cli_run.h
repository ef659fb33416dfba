// Runs the built plan-cli program (its path comes from LT_PLAN_CLI_PATH) and
// collects what it prints on standard output and its exit code.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#ifndef LT_PLAN_CLI_PATH
#error "LT_PLAN_CLI_PATH must name the plan-cli program"
#endif

namespace lt::test {

struct PlanCliResult {
  std::string out;
  int exit_code = -1;
};

inline PlanCliResult RunPlanCli(const std::string& arguments) {
  PlanCliResult result;
  const std::string command = std::string("'") + LT_PLAN_CLI_PATH + "' " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace lt::test
