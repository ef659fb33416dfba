// Opening files the user names: only regular files are kept; a named pipe, a
// socket, a device or a folder is refused at once, with the reason.
#include "base/regular_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/gbk.h"
#include "support/non_regular_files.h"

namespace lt {
namespace {

// Each test gets its own folder under the system temp directory, named by process id, and TearDown
// removes it with everything made inside.
class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: a socket's path must fit in 108 bytes.
    dir_ = std::filesystem::temp_directory_path() / ("rf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(RegularFileTest, KeepsARegularFileWithItsSize) {
  const std::filesystem::path path = dir_ / "plain.txt";
  std::ofstream(path, std::ios::binary) << "12345";
  for (const RegularFile::Mode mode : {RegularFile::Mode::kRead, RegularFile::Mode::kReadWrite}) {
    const RegularFile file = RegularFile::Open(path, mode);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.size(), 5u);
    // The zeroed buffer is larger than the five-byte file, so a byte after the data stays zero and
    // std::string(bytes) stops there.
    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes), "12345");
  }
}

TEST_F(RegularFileTest, RefusesEveryOtherKindAtOnceSayingWhat) {
  const std::filesystem::path fifo = dir_ / "pipe";
  ASSERT_TRUE(test::MakeFifo(fifo));
  // A non-negative result is a descriptor, closed at the end of the test.
  const int socket = test::MakeSocket(dir_ / "sock");
  ASSERT_GE(socket, 0);
  struct Case {
    std::filesystem::path path;
    FileFault fault;
    const char* english;
    const char8_t* chinese;
  };
  // Each path is tried in both modes, so every expected fault and reason is checked twice.
  const Case cases[] = {
      {dir_ / "missing", FileFault::kNotFound, "no such file", u8"文件不存在"},
      {dir_ / "missing" / "x", FileFault::kNotFound, "no such file", u8"文件不存在"},
      {dir_, FileFault::kFolder, "it is a folder, not a file", u8"这是文件夹，不是文件"},
      {fifo, FileFault::kPipe, "it is a named pipe, not a regular file", u8"这是命名管道，不是普通文件"},
      {"/dev/null", FileFault::kDevice, "it is a device, not a regular file", u8"这是设备，不是普通文件"},
      // Opening a socket fails before there is a descriptor to look at.
      {dir_ / "sock", FileFault::kNotRegular, "not a regular file", u8"不是普通文件"},
  };
  // Armed before any open, because opening a named pipe on POSIX can block until its other end is
  // opened; the ten seconds bound that wait.
  test::FifoWatchdog watchdog(fifo, std::chrono::seconds(10));
  for (const Case& c : cases) {
    for (const RegularFile::Mode mode : {RegularFile::Mode::kRead, RegularFile::Mode::kReadWrite}) {
      const RegularFile file = RegularFile::Open(c.path, mode);
      EXPECT_FALSE(file.ok()) << c.path;
      EXPECT_EQ(file.problem().fault, c.fault) << c.path;
      EXPECT_EQ(file.problem().English(), c.english) << c.path;
      // Chinese() gives GBK bytes, so they are turned back into UTF-8 before comparing with the u8
      // literal.
      EXPECT_EQ(Utf8FromGbk(file.problem().Chinese()), reinterpret_cast<const char*>(c.chinese)) << c.path;
    }
  }
  // Stopped only after every case, so a wait in any of the twelve opens is reported.
  EXPECT_FALSE(watchdog.Stop()) << "an open waited on the named pipe";
  ::close(socket);
}

}  // namespace
}  // namespace lt
