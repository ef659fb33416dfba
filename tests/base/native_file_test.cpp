// The native file seam behaves the same on every system: creation never
// replaces a file, positioned reads and writes leave each other's bytes
// alone, the kind of file is asked of the open file, a file stays open to
// other openers, and the replacing rename replaces. Failures leave the errno
// value the callers word their reasons from.
#include "base/native_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/process_id.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

class NativeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("native-file-" + std::to_string(CurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

TEST_F(NativeFileTest, CreatesOnlyANewFile) {
  const fs::path path = dir_ / "new.ini";
  NativeFile created = NativeFile::CreateNew(path);
  ASSERT_TRUE(created.ok());
  ASSERT_TRUE(created.WriteAt("WEDB", 4, 0));
  ASSERT_TRUE(created.Close());
  EXPECT_EQ(Bytes(path), "WEDB");

  errno = 0;
  EXPECT_FALSE(NativeFile::CreateNew(path).ok());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Bytes(path), "WEDB");

  errno = 0;
  EXPECT_FALSE(NativeFile::CreateNew(dir_ / "missing" / "new.ini").ok());
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(NativeFileTest, ReadsAndWritesAtOffsetsAndTruncates) {
  const fs::path path = dir_ / "data";
  std::ofstream(path, std::ios::binary) << "0123456789";
  NativeFile file = NativeFile::OpenExisting(path, NativeFile::Access::kReadWrite);
  ASSERT_TRUE(file.ok());
  std::uintmax_t size = 0;
  ASSERT_EQ(file.Kind(&size), FileFault::kNone);
  EXPECT_EQ(size, 10u);

  ASSERT_TRUE(file.WriteAt("ab", 2, 7));
  char two[2] = {};
  ASSERT_TRUE(file.ReadAt(two, 2, 1));
  EXPECT_EQ(std::string(two, 2), "12");
  char past[4] = {};
  EXPECT_FALSE(file.ReadAt(past, 4, 8));  // only two bytes are left there
  // Positioned calls move no shared position: a plain read starts at 0.
  char start[3] = {};
  EXPECT_EQ(file.Read(start, 3), 3);
  EXPECT_EQ(std::string(start, 3), "012");

  ASSERT_TRUE(file.Truncate(4));
  ASSERT_TRUE(file.Sync());
  // Another opener sees the file while this one holds it open.
  NativeFile second = NativeFile::OpenExisting(path, NativeFile::Access::kReadWrite);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.Kind(&size), FileFault::kNone);
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(second.Close());
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(Bytes(path), "0123");
}

TEST_F(NativeFileTest, NamesAFolderAndAMissingFile) {
  NativeFile folder = NativeFile::OpenExisting(dir_, NativeFile::Access::kRead);
  ASSERT_TRUE(folder.ok());
  std::uintmax_t size = 0;
  EXPECT_EQ(folder.Kind(&size), FileFault::kFolder);
  errno = 0;
  EXPECT_FALSE(NativeFile::OpenExisting(dir_ / "missing", NativeFile::Access::kRead).ok());
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(NativeFileTest, ReplacingRenameReplacesAnExistingFile) {
  const fs::path from = dir_ / "report.txt.part";
  const fs::path to = dir_ / "report.txt";
  std::ofstream(from, std::ios::binary) << "new";
  std::ofstream(to, std::ios::binary) << "old text";
  ASSERT_TRUE(MoveReplacing(from, to));
  EXPECT_EQ(Bytes(to), "new");
  EXPECT_FALSE(fs::exists(from));
  EXPECT_FALSE(MoveReplacing(dir_ / "missing", to));
  EXPECT_EQ(Bytes(to), "new");
}

}  // namespace
}  // namespace lt
