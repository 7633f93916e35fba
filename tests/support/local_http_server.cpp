/*
 * Opens loopback TCP sockets on ports that the system picks, for tests of a peer that gives no
 * answer. Both uses start from the same bound socket: one listens on it without accepting and
 * holds it until destruction, the other closes it at once and keeps only the port's number.
 */
#include "local_http_server.hpp"

#include <stdexcept>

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

namespace brightpass::testing {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NO_SOCKET = INVALID_SOCKET;
void close_socket(Socket socket) { ::closesocket(socket); }
// Winsock counts its users; this one stays for the life of the test program.
const bool winsock_started = [] {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
#else
using Socket = int;
constexpr Socket NO_SOCKET = -1;
void close_socket(Socket socket) { ::close(socket); }
#endif

// Sets port only once the bind has succeeded; the caller owns the returned socket and has to close
// it.
Socket bound_socket(int& port) {
  const Socket socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == NO_SOCKET) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, known only after the bind, so getsockname reads it
  // back.
  address.sin_port = 0;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return socket;
}

}  // namespace

SilentServer::SilentServer() {
  const Socket socket = bound_socket(port_);
  ::listen(socket, 16);
  socket_ = static_cast<std::intptr_t>(socket);
}

SilentServer::~SilentServer() {
  if (socket_ >= 0) close_socket(static_cast<Socket>(socket_));
}

int refused_port() {
  int port = 0;
  close_socket(bound_socket(port));  // bound once, never listened on: nothing answers there now
  return port;
}

}  // namespace brightpass::testing
