// Plain TCP sockets on 127.0.0.1 for the raw test servers and for ports
// nothing listens on: BSD sockets on POSIX systems, Winsock on Windows (the
// one place that knows which).
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <string_view>

namespace lt::test {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
using SocketLength = int;

// Winsock wants WSAStartup once per process before any socket call.
inline void StartSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
inline void CloseSocket(SocketHandle socket) { ::closesocket(socket); }
inline constexpr int kShutBoth = SD_BOTH;
inline constexpr int kNoSignal = 0;
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
using SocketLength = socklen_t;

inline void StartSockets() {}
inline void CloseSocket(SocketHandle socket) { ::close(socket); }
inline constexpr int kShutBoth = SHUT_RDWR;
inline constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

// A socket bound to 127.0.0.1 at a port the kernel chose; *port gets it.
inline SocketHandle BindLoopback(int* port) {
  StartSockets();
  const SocketHandle socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  SocketLength length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return socket;
}

// A port on 127.0.0.1 that nothing listens on (just released by the kernel).
inline int UnusedPort() {
  int port = 0;
  CloseSocket(BindLoopback(&port));
  return port;
}

// A socket listening on 127.0.0.1 at a port the kernel chose; *port gets it.
inline SocketHandle ListenOnLoopback(int* port) {
  const SocketHandle socket = BindLoopback(port);
  ::listen(socket, 16);
  return socket;
}

// The next connection of a listening socket; kNoSocket once it is shut.
inline SocketHandle AcceptClient(SocketHandle listening) {
  const SocketHandle client = ::accept(listening, nullptr, nullptr);
#ifdef _WIN32
  return client;
#else
  return client < 0 ? kNoSocket : client;
#endif
}

// Reads what the client sent first (up to 4 KiB) and drops it.
inline void ReceiveAndDrop(SocketHandle client) {
  char request[4096];
  (void)::recv(client, request, sizeof request, 0);
}

inline void SendBytes(SocketHandle client, std::string_view bytes) {
  (void)::send(client, bytes.data(), static_cast<int>(bytes.size()), kNoSignal);
}

// Ends a listening socket so that a waiting AcceptClient returns.
inline void ShutDownAndClose(SocketHandle socket) {
  ::shutdown(socket, kShutBoth);
  CloseSocket(socket);
}

}  // namespace lt::test
