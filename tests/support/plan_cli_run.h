// Runs the built plan-cli program (its path comes from LT_PLAN_CLI_PATH) and
// collects what it prints on standard output and its exit code; runs batches
// of requests, and writes and reads the hex form in which they carry texts.
// The tests write the arguments as POSIX shell words ('...' quoting,
// < FILE, /dev/null); on Windows they are turned into a cmd.exe command line
// and run through _wpopen in UTF-16, so UTF-8 arguments arrive whole.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

#include "base/process_id.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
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

#ifdef _WIN32
inline constexpr const char* kNullDevice = "NUL";

// A double-quoted word for cmd.exe and the C runtime's argument split: inner
// quotes escaped, backslashes before a quote doubled.
inline std::string CmdQuoted(const std::string& word) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// The test's POSIX shell words as cmd.exe words: '...' becomes "...", and
// /dev/null the null device; everything else (< and >, plain words) stays.
inline std::string CmdWords(const std::string& shell) {
  std::string out;
  for (std::size_t i = 0; i < shell.size();) {
    if (shell[i] == '\'') {
      const std::size_t end = shell.find('\'', i + 1);
      const std::size_t stop = end == std::string::npos ? shell.size() : end;
      out += CmdQuoted(shell.substr(i + 1, stop - i - 1));
      i = stop == shell.size() ? stop : stop + 1;
    } else if (shell.compare(i, 9, "/dev/null") == 0) {
      out += kNullDevice;
      i += 9;
    } else {
      out += shell[i++];
    }
  }
  return out;
}

inline std::wstring WideOfUtf8(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// A file name of its own in the folder for temporary files.
inline std::string TemporaryFileName(const std::string& stem) {
  static std::atomic<int> counter{0};
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     (stem + std::to_string(lt::CurrentProcessId()) + "_" + std::to_string(++counter));
  const std::u8string name = path.u8string();
  std::FILE* made = _wfopen(path.c_str(), L"wb");
  if (made != nullptr) std::fclose(made);
  return std::string(name.begin(), name.end());
}
#else
inline constexpr const char* kNullDevice = "/dev/null";

// A file of its own made in /tmp, empty; its name.
inline std::string TemporaryFileName(const std::string& stem) {
  std::string path = "/tmp/" + stem + "XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  return path;
}
#endif

inline void RemoveTemporaryFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ignored);
}

// Standard error goes to the file `error_path`.
inline PlanCliResult RunPlanCliInto(const std::string& arguments, const std::string& error_path) {
  PlanCliResult result;
#ifdef _WIN32
  // cmd /c takes the line between its first and last quote as the command.
  const std::string command =
      "\"" + CmdQuoted(LT_PLAN_CLI_PATH) + " " + CmdWords(arguments) + " 2>" + CmdWords("'" + error_path + "'") + "\"";
  FILE* pipe = _wpopen(WideOfUtf8(command).c_str(), L"rb");
#else
  const std::string command = std::string("'") + LT_PLAN_CLI_PATH + "' " + arguments + " 2>'" + error_path + "'";
  FILE* pipe = popen(command.c_str(), "r");
#endif
  if (pipe == nullptr) return result;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.out.append(buf, n);
#ifdef _WIN32
  result.exit_code = _pclose(pipe);
#else
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return result;
}

inline PlanCliResult RunPlanCli(const std::string& arguments) { return RunPlanCliInto(arguments, kNullDevice); }

// Like RunPlanCli, and also what the program wrote on standard error.
struct PlanCliErrorResult {
  PlanCliResult result;
  std::string err;
};

inline PlanCliErrorResult RunPlanCliWithErrors(const std::string& arguments) {
  const std::string path = TemporaryFileName("plan_cli_stderr_");
  if (path.empty()) return {};
  PlanCliErrorResult r;
  r.result = RunPlanCliInto(arguments, path);
  {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  RemoveTemporaryFile(path);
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
  const std::string path = TemporaryFileName("plan_cli_batch_");
  if (path.empty()) return {};
  std::ofstream(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary) << input;
  const PlanCliResult result = RunPlanCli(std::string("batch < '") + path + "'");
  RemoveTemporaryFile(path);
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
