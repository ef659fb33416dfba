// What the archive tests share: a folder of their own per test, files read
// and written whole, and draws with issues of one day.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/draw_record.h"
#include "base/process_id.h"

namespace lt::test {

class ArchiveDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("archive-test-" + std::to_string(CurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // In the destructor, after the fixtures built on this one closed their
  // archives: Windows refuses to delete a file that is still open.
  ~ArchiveDir() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  std::filesystem::path dir_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Draw number n (1-based) of 2024-01-05: issue 20240105-NNNN, its time
// minute n - 1 of the day, the code given.
inline DrawRecord DayDraw(int n, std::string code, bool with_time = true) {
  char issue[32];
  char time[32];
  std::snprintf(issue, sizeof issue, "20240105-%04d", n);
  std::snprintf(time, sizeof time, "2024-01-05 %02d:%02d:00", (n - 1) / 60 % 24, (n - 1) % 60);
  const std::string full = with_time ? time : "";
  return DrawRecord{issue, std::move(code), std::string(time).substr(11, 5), full};
}

// A five-digit code made from a number.
inline std::string CodeOf(unsigned n) {
  std::string code;
  for (int d = 0; d < 5; ++d) {
    n = n * 1103515245u + 12345u;
    code += static_cast<char>('0' + (n >> 16) % 10);
  }
  return code;
}

}  // namespace lt::test
