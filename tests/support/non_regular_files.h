// Special files (a named pipe, a socket) for tests of code that must never
// read or wait on one, and a watchdog that frees a reader stuck on a pipe: after `patience` it opens the pipe for
// writing and closes it again (the reader then sees the end of the file), so
// a faulty reader makes the test fail instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace lt::test {

class FifoWatchdog {
 public:
  FifoWatchdog(std::filesystem::path fifo, std::chrono::milliseconds patience)
      : fifo_(std::move(fifo)), thread_([this, patience] { Watch(patience); }) {}
  ~FifoWatchdog() { Stop(); }

  // Stops watching; true when the watchdog had to free a reader.
  bool Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  void Watch(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, patience, [this] { return stopped_; })) return;
    // Keep freeing readers until stopped: a writer that opens and closes
    // again ends every read waiting on the pipe.
    do {
      const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        fired_ = true;
        ::close(fd);
      }
    } while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped_; }));
  }

  std::filesystem::path fifo_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

// Makes a named pipe at `path`; false when it cannot.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// A listening Unix socket bound at `path` (a short path); its descriptor,
// which the caller closes, or -1.
inline int MakeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace lt::test
