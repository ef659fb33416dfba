// Runs the built plan-cli program (its path comes from LT_PLAN_CLI_PATH) and
// collects what it prints on standard output and its exit code; runs batches
// of requests, and writes and reads the hex form in which they carry texts.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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

// The lines of a program's output, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Bytes in the hex form of the batch requests and answers (lower case).
inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// The bytes of a hex text (pairs of digits; an odd last digit is ignored).
inline std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Runs `plan-cli batch` with `input` as its standard input, read from a file
// of its own (tests run as parallel processes) that is removed afterwards.
inline PlanCliResult RunPlanCliBatch(const std::string& input) {
  char path[] = "/tmp/plan_cli_batch_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path, std::ios::binary) << input;
  const PlanCliResult result = RunPlanCli(std::string("batch < '") + path + "'");
  unlink(path);
  return result;
}

// The requests as one batch, one a line; the answers, one an output line (a
// line that is not JSON gives a discarded value).
inline std::vector<nlohmann::json> BatchAnswers(const std::vector<nlohmann::json>& requests) {
  std::string input;
  for (const nlohmann::json& request : requests) input += request.dump() + "\n";
  std::vector<nlohmann::json> answers;
  for (const std::string& line : Lines(RunPlanCliBatch(input).out)) {
    answers.push_back(nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false));
  }
  return answers;
}

}  // namespace lt::test
