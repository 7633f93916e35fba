// A real HTTP server on 127.0.0.1 with an ephemeral port, for tests that talk to the update
// service or the ticketing service. Runs on its own thread until destroyed.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

namespace brightpass::testing {

// One of cpp-httplib's servers, bound to an ephemeral port of 127.0.0.1 and listening on a
// thread of its own from construction until destruction.
template <class Server>
class RunningServer {
 public:
  template <class... Arguments>
  explicit RunningServer(Arguments&&... arguments) : server(std::forward<Arguments>(arguments)...) {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~RunningServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  int port() const { return port_; }

  Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

class LocalHttpServer : public RunningServer<httplib::Server> {
 public:
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port()); }
};

// A port on which something listens but never answers: the connection is accepted by the
// kernel and then nothing comes back.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::intptr_t socket_ = -1;  // a socket descriptor, or a Winsock SOCKET
  int port_ = 0;
};

// A loopback port on which nothing listens: connections are refused at once.
int refused_port();

}  // namespace brightpass::testing
