#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/gbk.h"

namespace lt {
namespace {

FileFault FaultOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileFault::kNotFound;
    case EACCES:
    case EPERM:
      return FileFault::kNoAccess;
    case EISDIR:
      return FileFault::kFolder;
    case ENXIO:  // a socket, or a pipe or device nobody serves
      return FileFault::kNotRegular;
    default:
      return FileFault::kOther;
  }
}

FileFault FaultOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileFault::kNone;
  if (S_ISDIR(mode)) return FileFault::kFolder;
  if (S_ISFIFO(mode)) return FileFault::kPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileFault::kDevice;
  if (S_ISSOCK(mode)) return FileFault::kSocket;
  return FileFault::kNotRegular;
}

}  // namespace

std::string FileProblem::English() const {
  switch (fault) {
    case FileFault::kNone:
      return "no problem";
    case FileFault::kNotFound:
      return "no such file";
    case FileFault::kNoAccess:
      return "permission denied";
    case FileFault::kFolder:
      return "it is a folder, not a file";
    case FileFault::kPipe:
      return "it is a named pipe, not a regular file";
    case FileFault::kDevice:
      return "it is a device, not a regular file";
    case FileFault::kSocket:
      return "it is a socket, not a regular file";
    case FileFault::kNotRegular:
      return "not a regular file";
    case FileFault::kOther:
      break;
  }
  return std::strerror(error);
}

std::string FileProblem::Chinese() const {
  switch (fault) {
    case FileFault::kNone:
      return {};
    case FileFault::kNotFound:
      return Gbk(u8"文件不存在");
    case FileFault::kNoAccess:
      return Gbk(u8"没有读取权限");
    case FileFault::kFolder:
      return Gbk(u8"这是文件夹，不是文件");
    case FileFault::kPipe:
      return Gbk(u8"这是命名管道，不是普通文件");
    case FileFault::kDevice:
      return Gbk(u8"这是设备，不是普通文件");
    case FileFault::kSocket:
      return Gbk(u8"这是套接字，不是普通文件");
    case FileFault::kNotRegular:
      return Gbk(u8"不是普通文件");
    case FileFault::kOther:
      break;
  }
  return Gbk(u8"无法打开（错误号") + std::to_string(error) + Gbk(u8"）");
}

RegularFile RegularFile::Open(const std::filesystem::path& path, Mode mode) {
  RegularFile file;
  const int access = mode == Mode::kRead ? O_RDONLY : O_RDWR;
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    file.problem_ = {FaultOfOpenError(errno), errno};
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.problem_ = {FileFault::kOther, errno};
    ::close(fd);
    return file;
  }
  if (const FileFault fault = FaultOfMode(st.st_mode); fault != FileFault::kNone) {
    file.problem_ = {fault, 0};
    ::close(fd);
    return file;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd_ = fd;
  file.size_ = static_cast<std::uintmax_t>(st.st_size);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), problem_(other.problem_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    problem_ = other.problem_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Release() { return std::exchange(fd_, -1); }

}  // namespace lt
