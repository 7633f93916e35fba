#include "local_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace brightpass::testing {

namespace {

int bound_socket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

SilentServer::SilentServer() {
  socket_ = bound_socket(port_);
  ::listen(socket_, 16);
}

SilentServer::~SilentServer() {
  if (socket_ >= 0) ::close(socket_);
}

int refused_port() {
  int port = 0;
  const int fd = bound_socket(port);
  ::close(fd);  // bound once, never listened on: nothing answers there now
  return port;
}

}  // namespace brightpass::testing
