// Local HTTP servers of the tests, all on 127.0.0.1 at a port of the
// kernel's choice: cpp-httplib servers (plain or TLS) run on a thread of their
// own, a server that never answers, and a port nothing listens on.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback_socket.h"

// The server library comes precompiled, without ThreadSanitizer
// instrumentation: the synchronisation inside it (its thread pool, its
// function-local statics) is invisible to the sanitizer, which then reports
// races between the library's own threads. Reports from inside it are not
// about this project's code.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif
#endif

namespace lt::test {

// What a server saw of the requests it received.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string version;
  httplib::Headers headers;
  std::string body;

  std::size_t Count(const std::string& name) const { return headers.count(name); }
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RequestLog {
 public:
  void Add(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.target, req.version, req.headers, req.body});
  }
  std::vector<SeenRequest> All() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  SeenRequest Last() const {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? SeenRequest{} : seen_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// Binds a cpp-httplib server (plain or TLS) to 127.0.0.1 at a port of the
// kernel's choice and returns the port. The socket listens from here on;
// connections wait in its backlog until the accept loop runs.
template <typename Server>
int BindLoopback(Server& server) {
  return server.bind_to_any_port("127.0.0.1");
}

// Runs the accept loop of a bound server on a new thread and returns once it
// runs (stop() only ends a server whose accept loop has begun).
template <typename Server>
std::thread ListenOnThread(Server& server) {
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return thread;
}

// Runs a server (plain or TLS) that has its handlers on 127.0.0.1 until
// destroyed.
template <typename Server>
class Running {
 public:
  explicit Running(Server& server, std::string scheme = "http") : server_(server) {
    port_ = BindLoopback(server_);
    thread_ = ListenOnThread(server_);
    url_ = scheme + "://127.0.0.1:" + std::to_string(port_);
  }
  ~Running() {
    server_.stop();
    thread_.join();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  const std::string& Url() const { return url_; }
  int port() const { return port_; }

 private:
  Server& server_;
  int port_ = 0;
  std::string url_;
  std::thread thread_;
};

// A plain server with its own request log, bound at construction (so its
// port is known while handlers are registered) and run from Start() to the
// end of the object.
//
// Register handlers, and create everything they touch, before Start(): the
// thread start is what orders those writes before the server's threads.
// Whatever a handler touches must also outlive the server object (declare it
// first), so that it is released only after the server's threads have ended.
class LocalServer {
 public:
  LocalServer() { port_ = BindLoopback(server_); }
  ~LocalServer() {
    if (before_stop_) before_stop_();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  void Start() { thread_ = ListenOnThread(server_); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  httplib::Server& server() { return server_; }
  // Run first when the server is destroyed, e.g. to let held handlers go.
  void BeforeStop(std::function<void()> f) { before_stop_ = std::move(f); }
  int port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(std::string_view path) const { return "http://" + HostPort() + std::string(path); }

  RequestLog log;  // for handlers that want to record what they saw

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::function<void()> before_stop_;
};

// A server on 127.0.0.1 that accepts connections into its backlog and never
// answers them.
class SilentServer {
 public:
  SilentServer() { socket_ = ListenOnLoopback(&port_); }
  ~SilentServer() { CloseSocket(socket_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  SocketHandle socket_ = kNoSocket;
  int port_ = 0;
};

// Holds handlers back until Open() is called (a server that does not answer).
class Gate {
 public:
  void Enter() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool WaitForVisitor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return waiting_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
  int waiting_ = 0;
};

}  // namespace lt::test
