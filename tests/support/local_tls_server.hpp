// A real HTTPS server on 127.0.0.1 with an ephemeral port, for tests of what the client does
// over TLS; its certificate comes from make_test_certificate, and a request trusts it through
// HttpRequest::ca_file. Runs on its own thread until destroyed. Only where cpp-httplib is built
// with TLS (Debian's is; the Windows build's is not): HAS_LOCAL_TLS_SERVER says so.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

#include "test_certificate.hpp"

namespace brightpass::testing {

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
inline constexpr bool HAS_LOCAL_TLS_SERVER = true;

class LocalTlsServer {
 public:
  explicit LocalTlsServer(const TestCertificate& certificate)
      : server(certificate.certificate.string().c_str(), certificate.key.string().c_str()) {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~LocalTlsServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  LocalTlsServer(const LocalTlsServer&) = delete;
  LocalTlsServer& operator=(const LocalTlsServer&) = delete;

  // The address under a name the certificate holds (127.0.0.1 or its host).
  std::string base_url(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(port_);
  }
  int port() const { return port_; }

  httplib::SSLServer server;

 private:
  int port_ = 0;
  std::thread thread_;
};
#else
inline constexpr bool HAS_LOCAL_TLS_SERVER = false;
#endif

}  // namespace brightpass::testing
