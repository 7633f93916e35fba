// A real HTTPS server on 127.0.0.1 with an ephemeral port, for tests of what the client does
// over TLS; its certificate comes from make_test_certificate, and a request trusts it through
// HttpRequest::ca_file. Runs on its own thread until destroyed. Only where cpp-httplib is built
// with TLS (Debian's is; the Windows build's is not): HAS_LOCAL_TLS_SERVER says so.
#pragma once

#include <httplib.h>

#include <string>

#include "local_http_server.hpp"
#include "test_certificate.hpp"

namespace brightpass::testing {

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
inline constexpr bool HAS_LOCAL_TLS_SERVER = true;

class LocalTlsServer : public RunningServer<httplib::SSLServer> {
 public:
  explicit LocalTlsServer(const TestCertificate& certificate)
      : RunningServer(certificate.certificate.string().c_str(), certificate.key.string().c_str()) {}

  // The address under a name the certificate holds (127.0.0.1 or its host).
  std::string base_url(const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(port());
  }
};
#else
inline constexpr bool HAS_LOCAL_TLS_SERVER = false;
#endif

}  // namespace brightpass::testing
