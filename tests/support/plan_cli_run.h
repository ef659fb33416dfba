// Runs the built plan-cli program (its path comes from LT_PLAN_CLI_PATH) and
// collects what it prints on standard output and its exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#ifndef LT_PLAN_CLI_PATH
#error "LT_PLAN_CLI_PATH must name the plan-cli program"
#endif

namespace lt::test {

struct PlanCliResult {
  std::string out;
  int exit_code = -1;
};

// Standard error goes to the file `error_path`.
inline PlanCliResult RunPlanCliInto(const std::string& arguments, const std::string& error_path) {
  PlanCliResult result;
  const std::string command = std::string("'") + LT_PLAN_CLI_PATH + "' " + arguments + " 2>'" + error_path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline PlanCliResult RunPlanCli(const std::string& arguments) { return RunPlanCliInto(arguments, "/dev/null"); }

// Like RunPlanCli, and also what the program wrote on standard error.
struct PlanCliErrorResult {
  PlanCliResult result;
  std::string err;
};

inline PlanCliErrorResult RunPlanCliWithErrors(const std::string& arguments) {
  char path[] = "/tmp/plan_cli_stderr_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  PlanCliErrorResult r;
  r.result = RunPlanCliInto(arguments, path);
  std::ifstream in(path, std::ios::binary);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  unlink(path);
  return r;
}

}  // namespace lt::test
