/*
 * Turns a path the user named into either an open regular file or a FileProblem whose reason reads
 * in English or in GBK Chinese. Open asks NativeFile for a non-blocking handle and maps a failed
 * open's errno to a FileFault. It then lets Kind classify the open handle and keeps the handle
 * only for kNone. The texts are built only when English or Chinese is called, from the stored
 * fault and errno.
 */
#include "base/regular_file.h"

#include <cerrno>
#include <cstring>

#include "base/gbk.h"

namespace lt {
namespace {

// ENOTDIR counts as not found, because a component on the way to the file is not a folder.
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
  // kOther falls through to the system's message for the saved errno value.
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
  // For kOther the errno number sits between the two converted pieces, e.g. error 5 gives the
  // opening text, then 5, then the closing bracket.
  return Gbk(u8"无法打开（错误号") + std::to_string(error) + Gbk(u8"）");
}

RegularFile RegularFile::Open(const std::filesystem::path& path, Mode mode) {
  RegularFile file;
  NativeFile opened =
      NativeFile::OpenExisting(path, mode == Mode::kRead ? NativeFile::Access::kRead : NativeFile::Access::kReadWrite);
  if (!opened.ok()) {
    // errno is read straight after the failed open, before any other call can change it.
    file.problem_ = {FaultOfOpenError(errno), errno};
    return file;
  }
  std::uintmax_t size = 0;
  const FileFault fault = opened.Kind(&size);
  if (fault == FileFault::kOther) {
    file.problem_ = {FileFault::kOther, errno};
    return file;
  }
  if (fault != FileFault::kNone) {
    // A file of the wrong kind is not a system error, so error stays 0.
    file.problem_ = {fault, 0};
    return file;
  }
  // A file of the wrong kind is closed when `opened` leaves scope; only a regular file is moved
  // into the result.
  file.file_ = std::move(opened);
  file.size_ = size;
  return file;
}

}  // namespace lt
