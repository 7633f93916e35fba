// The HTTP client behind a real squid that asks who the app is (407), as a school's proxy does.
// The update service stands behind it under a name only squid resolves, so a reply proves the
// request went through the proxy; the app's rule sends a name other than loopback over HTTPS,
// so squid carries a tunnel (CONNECT) to a local TLS server whose certificate the request trusts.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

#include "functions/self_updater/update_service.hpp"
#include "functions/self_updater/version_check.hpp"
#include "local_tls_server.hpp"
#include "platform/http.hpp"
#include "scoped_environment.hpp"
#include "squid_proxy.hpp"
#include "temp_dir.hpp"

namespace brightpass {
namespace {

using testing::SquidLogin;

constexpr const char* SERVICE_HOST = "updates.brightpass.test";
constexpr const char* USER = "school.tech";
// Written into the proxy's address as a URL writes it.
constexpr const char* PASSWORD = "p@ss w0rd";
constexpr const char* PASSWORD_IN_URL = "p%40ss%20w0rd";

// A squid with the given login in front of a TLS server standing in for both services; the
// environment names squid as the proxy, with or without the user's credentials.
class BehindSquid {
 public:
  BehindSquid(SquidLogin login, std::optional<std::string> credentials_in_url) {
    if (const auto why = testing::SquidProxy::unavailable(); !why.empty()) {
      skip_reason = why;
      return;
    }
    if (!testing::HAS_LOCAL_TLS_SERVER) {
      skip_reason = "this build's cpp-httplib has no TLS server";
      return;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    auto made = testing::make_test_certificate(folder_.path(), SERVICE_HOST);
    if (!made) {
      skip_reason = made.error();
      return;
    }
    certificate_ = *made;
    service_.emplace(certificate_);
    service_->server.Get("/brightpassapp/currentversion", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("1.4.6", "text/plain");
    });
    service_->server.Post("/Tickets", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      secret_seen_ = req.get_header_value("Secret");
      res.set_content(R"({"itemId":42})", "application/json");
    });
    squid_.emplace(testing::SquidOptions{
        .login = login, .user = USER, .password = PASSWORD, .hosts = {{SERVICE_HOST, "127.0.0.1"}}});
    const std::string proxy = "http://" + (credentials_in_url ? *credentials_in_url + "@" : std::string()) +
                              "127.0.0.1:" + std::to_string(squid_->port());
    for (const char* name : {"https_proxy", "HTTPS_PROXY"}) environment_.set(name, proxy);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      environment_.set(name, std::nullopt);
    }
#endif
  }

  std::string base_url() const {
    return "https://" + std::string(SERVICE_HOST) + ":" + std::to_string(service_->port());
  }
  std::string ca_file() const { return certificate_.certificate.string(); }
  std::string squid_output() { return squid_ ? squid_->output() : std::string(); }
  std::string secret_seen() {
    std::lock_guard lock(mutex_);
    return secret_seen_;
  }

  std::string skip_reason;

 private:
  std::mutex mutex_;
  std::string secret_seen_;
  testing::TempDir folder_;
  testing::TestCertificate certificate_;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  std::optional<testing::LocalTlsServer> service_;
#endif
  std::optional<testing::SquidProxy> squid_;
  testing::ScopedEnvironment environment_;
};

struct LoginCase {
  const char* name;
  SquidLogin login;
  std::optional<std::string> credentials_in_url;
  bool gets_through;
};

void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

class ProxyAskingForLogin : public ::testing::TestWithParam<LoginCase> {};

// The start-up check's own request and reading: with the right credentials the newer version is
// offered; without them the check fails at once as a request without a reply, and offers nothing.
TEST_P(ProxyAskingForLogin, UpdateCheckGetsThroughOnlyWithTheCredentials) {
  const LoginCase& c = GetParam();
  BehindSquid setup(c.login, c.credentials_in_url);
  if (!setup.skip_reason.empty()) GTEST_SKIP() << setup.skip_reason;

  const auto reply = http_request({.url = current_version_url(setup.base_url()),
                                   .max_body_bytes = MAX_VERSION_BODY_BYTES,
                                   .ca_file = setup.ca_file()});

  if (c.gets_through) {
    ASSERT_TRUE(reply) << reply.error().message << "\nsquid said:\n" << setup.squid_output();
    EXPECT_EQ(is_newer_version(decode_body_text(reply->body, reply->content_type), "1.4.5"), true);
  } else {
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
    EXPECT_NE(reply.error().message, "operation timed out") << "the refusal must end the request, not the clock";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyAskingForLogin,
    ::testing::Values(
        LoginCase{"NoLoginAsked", SquidLogin::None, std::nullopt, true},
        LoginCase{"BasicWithCredentials", SquidLogin::Basic, std::string(USER) + ":" + PASSWORD_IN_URL, true},
        LoginCase{"BasicWithoutCredentials", SquidLogin::Basic, std::nullopt, false},
        LoginCase{"BasicWithWrongPassword", SquidLogin::Basic, std::string(USER) + ":wrong", false},
        LoginCase{"DigestWithCredentials", SquidLogin::Digest, std::string(USER) + ":" + PASSWORD_IN_URL, true},
        LoginCase{"DigestWithoutCredentials", SquidLogin::Digest, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A crash ticket goes the same way, its credentials inside the tunnel.
TEST(ProxyAskingForLoginTicket, TicketGetsThroughWithTheCredentials) {
  BehindSquid setup(SquidLogin::Digest, std::string(USER) + ":" + PASSWORD_IN_URL);
  if (!setup.skip_reason.empty()) GTEST_SKIP() << setup.skip_reason;

  const auto reply = http_request({.method = "POST",
                                   .url = setup.base_url() + "/Tickets",
                                   .headers = {{"content-type", "application/json"}, {"Secret", "s3cret"}},
                                   .body = "{}",
                                   .ca_file = setup.ca_file()});

  ASSERT_TRUE(reply) << reply.error().message << "\nsquid said:\n" << setup.squid_output();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(setup.secret_seen(), "s3cret");
}

}  // namespace
}  // namespace brightpass
