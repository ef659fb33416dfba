// A child process that tells its parent how far it got and is then killed
// without warning, for tests of what survives a kill. On POSIX systems the
// child is a fork running a function of the test; on Windows (and under
// Wine) it is this test program started again with CreateProcess to run one
// test, the child test, and ended with TerminateProcess. Either way the
// child calls ReportToParent(n) after each step; the parent reads the
// numbers with NextReport().
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lt::test {

namespace killable_child_detail {
#ifdef _WIN32
inline constexpr const wchar_t* kArgumentVariable = L"LT_KILLABLE_CHILD_ARGUMENT";

inline std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

inline std::string Utf8(const std::wstring& wide) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}
#else
inline int& ReportFd() {
  static int fd = -1;
  return fd;
}
#endif
}  // namespace killable_child_detail

// In the child: tells the parent that step `n` is done, in a line
// "reached N" (on Windows its standard output, where GoogleTest writes too).
inline void ReportToParent(std::int64_t n) {
  const std::string line = "reached " + std::to_string(n) + "\n";
#ifdef _WIN32
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
#else
  if (::write(killable_child_detail::ReportFd(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    ::_exit(4);
  }
#endif
}

// In the child started on Windows: the argument the parent handed over, in
// UTF-8 (nullopt in an ordinary run of the test program and on POSIX
// systems, whose child gets it as the body's argument).
inline std::optional<std::string> ChildArgument() {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(killable_child_detail::kArgumentVariable);
  if (value == nullptr) return std::nullopt;
  return killable_child_detail::Utf8(value);
#else
  return std::nullopt;
#endif
}

class KillableChild {
 public:
  KillableChild() = default;
  KillableChild(const KillableChild&) = delete;
  KillableChild& operator=(const KillableChild&) = delete;
  ~KillableChild() { Kill(); }

  // Starts the child. POSIX systems: a fork that runs body(argument) and
  // never returns. Windows: this program again, running only `child_test`
  // (a GoogleTest name, usually a DISABLED_ test that does nothing in an
  // ordinary run), which finds `argument` with ChildArgument() and runs the
  // same body.
  bool Start(const std::function<void(const std::string&)>& body, const std::string& argument,
             const std::string& child_test) {
#ifdef _WIN32
    (void)body;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_, &write_end, &inherit, 0)) return false;
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
    std::wstring command = L"\"" + std::wstring(self, length) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(child_test.begin(), child_test.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    SetEnvironmentVariableW(killable_child_detail::kArgumentVariable, killable_child_detail::Wide(argument).c_str());
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                   &started);
    SetEnvironmentVariableW(killable_child_detail::kArgumentVariable, nullptr);
    CloseHandle(write_end);
    if (!ok) return false;
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    return true;
#else
    (void)child_test;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(fds[0]);
      killable_child_detail::ReportFd() = fds[1];
      body(argument);
      ::_exit(0);
    }
    ::close(fds[1]);
    read_ = fds[0];
    return true;
#endif
  }

  // The number of the next "reached N" line; nullopt when the child ended
  // or its pipe failed.
  std::optional<std::int64_t> NextReport() {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind("reached ", 0) == 0) return std::stoll(line.substr(8));
        continue;  // another line of the child's output
      }
      char buffer[256];
#ifdef _WIN32
      DWORD got = 0;
      if (!ReadFile(read_, buffer, sizeof buffer, &got, nullptr) || got == 0) return std::nullopt;
#else
      const ssize_t got = ::read(read_, buffer, sizeof buffer);
      if (got <= 0) return std::nullopt;
#endif
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Kills the child at once (SIGKILL, TerminateProcess) and waits for it;
  // true when it was running and ended by this kill.
  bool Kill() {
    // The pipe is closed only after the child is gone: a child writing to a
    // closed pipe could end by itself first.
#ifdef _WIN32
    bool killed = false;
    if (process_ != nullptr) {
      killed = TerminateProcess(process_, kKilledExitCode) != 0;
      WaitForSingleObject(process_, INFINITE);
      DWORD code = 0;
      killed = killed && GetExitCodeProcess(process_, &code) && code == kKilledExitCode;
      CloseHandle(std::exchange(process_, nullptr));
    }
    if (read_ != nullptr) CloseHandle(std::exchange(read_, nullptr));
    return killed;
#else
    bool killed = false;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(std::exchange(pid_, -1), &status, 0);
      killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    if (read_ >= 0) ::close(std::exchange(read_, -1));
    return killed;
#endif
  }

 private:
#ifdef _WIN32
  static constexpr UINT kKilledExitCode = 137;
  HANDLE read_ = nullptr;
  HANDLE process_ = nullptr;
#else
  int read_ = -1;
  pid_t pid_ = -1;
#endif
  std::string pending_;
};

}  // namespace lt::test
