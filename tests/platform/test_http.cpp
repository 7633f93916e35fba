/*
 * Tests http_request against servers on the loopback interface, and the address rules behind it
 * against tables. A request test registers handlers on a local server, sends one request or more,
 * and compares the reply or the kind of failure: NoReply when no usable answer came, BodyRead when
 * the body failed after the headers. Handlers run on the server's threads, so what they record for
 * the test is mostly kept under a mutex. The proxy tests also point the environment at a recording
 * proxy, which shows whether a request went through it or past it.
 */
#include "platform/http.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "local_http_server.hpp"
#include "local_tls_server.hpp"
#include "scoped_environment.hpp"
#include "temp_dir.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::LocalHttpServer;

// An error status such as 404 is still a reply and not a failure. The body has a NUL in the
// middle, so its length is given as 3; without it the string would stop after the "a".
TEST(Http, GetReturnsStatusContentTypeAndBodyBytes) {
  LocalHttpServer server;
  server.server.Get("/v", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(std::string("a\0b", 3), "text/plain; charset=latin1");
  });
  auto reply = http_request({.url = server.base_url() + "/v"});
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->status, 404);
  EXPECT_EQ(reply->content_type, "text/plain; charset=latin1");
  EXPECT_EQ(reply->body, std::string("a\0b", 3));
}

// The handler copies what arrived into locals. They are read after http_request has returned with
// the reply, when the handler has already filled them.
TEST(Http, PostSendsHeadersAndBodyUnchanged) {
  LocalHttpServer server;
  std::string body, user, content_type;
  server.server.Post("/Tickets", [&](const httplib::Request& req, httplib::Response& res) {
    body = req.body;
    user = req.get_header_value("UserName");
    content_type = req.get_header_value("content-type");
    res.set_content("{}", "application/json");
  });
  auto reply = http_request({.method = "POST",
                             .url = server.base_url() + "/Tickets",
                             .headers = {{"content-type", "application/json"}, {"UserName", "api@example.com"}},
                             .body = R"({"a":1})"});
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(body, R"({"a":1})");
  EXPECT_EQ(user, "api@example.com");
  EXPECT_EQ(content_type, "application/json");
}

TEST(Http, RefusedConnectionIsNoReply) {
  auto reply = http_request({.url = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/"});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
  EXPECT_FALSE(reply.error().message.empty());
}

// The limit is set low so that waiting for an answer that does not come costs the test about 300
// ms.
TEST(Http, SilentServerTimesOutAsNoReply) {
  testing::SilentServer silent;
  auto reply = http_request({.url = silent.base_url() + "/", .timeout = 300ms});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
}

// The server sends its headers and four bytes, then stalls. The client gives up after 300 ms, and
// since a reply had begun the failure is BodyRead and not NoReply.
TEST(Http, BodyThatStopsAfterTheHeadersIsABodyReadFailure) {
  LocalHttpServer server;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
      sink.write("part", 4);
      std::unique_lock lock(mutex);
      // Waits until the client has given up, with 5 s as the upper bound so that the server's
      // thread cannot hang for good.
      done.wait_for(lock, 5s, [&] { return finished; });
      sink.done();
      return true;
    });
  });
  auto reply = http_request({.url = server.base_url() + "/slow", .timeout = 300ms});
  {
    // The flag changes under the mutex, so the handler cannot check it, miss the change and then
    // sleep through the notification.
    std::lock_guard lock(mutex);
    finished = true;
  }
  // Comes before the assertions, because a failing ASSERT leaves the test at once and the handler
  // would then sit out its 5 s.
  done.notify_all();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::BodyRead);
}

// 100000 bytes against a limit of 1000: the request fails as a whole and does not hand back a
// shortened body.
TEST(Http, BodyOverTheLimitIsABodyReadFailure) {
  LocalHttpServer server;
  server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(100000, 'x'), "application/octet-stream");
  });
  auto reply = http_request({.url = server.base_url() + "/big", .max_body_bytes = 1000});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::BodyRead);
}

// The redirect within the loopback server is followed to its text, while the two that lead to
// other hosts over plain HTTP are refused.
TEST(Http, RedirectsAreFollowedOnlyToAllowedAddresses) {
  LocalHttpServer server;
  server.server.Get("/old", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.base_url() + "/new");
  });
  server.server.Get("/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.4.6", "text/plain"); });
  server.server.Get("/away", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://example.com/new");
  });
  // Looks like a loopback address but is a name: libcurl would resolve it.
  server.server.Get("/lookalike", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1.5/new");
  });
  auto followed = http_request({.url = server.base_url() + "/old"});
  ASSERT_TRUE(followed) << followed.error().message;
  EXPECT_EQ(followed->body, "1.4.6");
  for (const char* path : {"/away", "/lookalike"}) {
    const auto refused = http_request({.url = server.base_url() + path});
    ASSERT_FALSE(refused) << path;
    // The exact message shows that the address rule stopped the request. A failed lookup or
    // connection would give another text.
    EXPECT_EQ(refused.error().message, "refused to connect to a non-HTTPS address") << path;
  }
}

// One server answers with a 307 that points to a second one, which records the Secret header of
// whatever reaches it. The POST comes back as the 307 itself; the GET is followed, but without the
// caller's header.
TEST(Http, CredentialsNeverFollowARedirect) {
  LocalHttpServer elsewhere;
  std::vector<std::string> secrets_seen;
  std::mutex mutex;
  const auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    secrets_seen.push_back(req.get_header_value("Secret"));
    res.set_content("{}", "application/json");
  };
  // A 307 keeps the method, so a POST that was followed would arrive as a POST. Recording both
  // methods makes sure it would be noticed as a second entry.
  elsewhere.server.Post("/Tickets", record);
  elsewhere.server.Get("/Tickets", record);
  LocalHttpServer server;
  const auto redirect = [&](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", elsewhere.base_url() + "/Tickets");
  };
  server.server.Post("/Tickets", redirect);
  server.server.Get("/Tickets", redirect);

  auto post = http_request({.method = "POST", .url = server.base_url() + "/Tickets", .headers = {{"Secret", "s3cret"}}, .body = "{}"});
  ASSERT_TRUE(post) << post.error().message;
  EXPECT_EQ(post->status, 307);  // handed back, not followed

  auto get = http_request({.url = server.base_url() + "/Tickets", .headers = {{"Secret", "s3cret"}}});
  ASSERT_TRUE(get) << get.error().message;
  EXPECT_EQ(get->status, 200);

  std::lock_guard lock(mutex);
  EXPECT_EQ(secrets_seen, std::vector<std::string>{""});  // only the followed GET arrived, without the header
}

// Three hops of 250 ms need 750 ms and the limit is 400 ms, so time runs out during the second
// hop, at 500 ms. If the limit began again at each hop, the chain would reach "1.4.6" and the test
// would fail.
TEST(Http, RedirectsShareOneTimeLimit) {
  // Each hop answers within the limit; together they do not.
  LocalHttpServer server;
  std::mutex mutex;
  std::condition_variable never;
  const auto slowly = [&](auto&& answer) {
    // The answer is captured by value because it is a parameter of slowly and is gone once slowly
    // returns.
    return [&, answer](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex);
      // The condition stays false, so a spurious wakeup does not cut the 250 ms short.
      never.wait_for(lock, 250ms, [] { return false; });
      answer(res);
    };
  };
  server.server.Get("/first", slowly([&](httplib::Response& res) { res.set_redirect(server.base_url() + "/second"); }));
  server.server.Get("/second", slowly([&](httplib::Response& res) { res.set_redirect(server.base_url() + "/third"); }));
  server.server.Get("/third", slowly([](httplib::Response& res) { res.set_content("1.4.6", "text/plain"); }));
  auto reply = http_request({.url = server.base_url() + "/first", .timeout = 400ms});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
}

// The handler announces 1000 bytes, writes 7 and returns false, which makes the server drop the
// connection. The status had arrived with the headers, so the error can still carry the 503.
TEST(Http, BodyReadFailureKeepsTheReplysStatus) {
  LocalHttpServer server;
  server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("partial", 7);
      return false;
    });
  });
  auto reply = http_request({.url = server.base_url() + "/cut"});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::BodyRead);
  EXPECT_EQ(reply.error().status, 503);
}

// A server's header lines as the client hands them over, one at a time.
struct HeaderCase {
  const char* name;
  std::vector<std::string> lines;
  std::string content_type;
  bool ended;
};

class ReplyHeaderLines : public ::testing::TestWithParam<HeaderCase> {};

// One ReplyHeaders object takes all lines of a case in order, as its state carries over from line
// to line. Both fields are compared after the last line.
TEST_P(ReplyHeaderLines, KeepTheLastReplysContentType) {
  ReplyHeaders headers;
  for (const auto& line : GetParam().lines) headers.read_line(line);
  EXPECT_EQ(headers.content_type, GetParam().content_type);
  EXPECT_EQ(headers.ended, GetParam().ended);
}

// A blank line sets ended, and a new status line clears both fields: in NextReplyForgetsTheLast
// the redirect's text/html is dropped and ended goes back to false at "HTTP/2 200". The s suffix
// in the stray NUL case keeps the text behind the NUL, which a plain literal would lose when
// turned into a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyHeaderLines,
    ::testing::Values(
        HeaderCase{"Plain", {"HTTP/1.1 200 OK\r\n", "Content-Type: text/plain\r\n", "\r\n"}, "text/plain", true},
        HeaderCase{"NameInAnyCaseBlanksAround",
                   {"HTTP/1.1 200 OK\r\n", "CONTENT-type:\t text/plain; charset=utf-16 \t\r\n"},
                   "text/plain; charset=utf-16",
                   false},
        // A field value holds no line break; RFC 9110 lets a recipient read a stray CR or NUL as a space.
        HeaderCase{"StrayCarriageReturnAndNul",
                   {"HTTP/1.1 200 OK\n", "Content-Type: text/plain;\rcharset=\0utf-8\n"s, "\n"},
                   "text/plain; charset= utf-8",
                   true},
        HeaderCase{"NextReplyForgetsTheLast",
                   {"HTTP/1.1 302 Found\r\n", "Content-Type: text/html\r\n", "\r\n", "HTTP/2 200\r\n"},
                   "",
                   false},
        HeaderCase{"NameWithBlankIsAnotherName", {"HTTP/1.1 200 OK\r\n", "Content-Type : text/html\r\n"}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// PrintTo makes GoogleTest show the address itself for a failing row.
struct UrlCase {
  const char* url;
  bool allowed;
  friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.url; }
};

class AllowedUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AllowedUrl, OnlyHttpsOrLoopbackHttp) { EXPECT_EQ(is_allowed_url(GetParam().url), GetParam().allowed) << GetParam().url; }

INSTANTIATE_TEST_SUITE_P(Cases, AllowedUrl,
                         ::testing::Values(UrlCase{"https://updates.example.com/app", true},
                                           UrlCase{"HTTPS://updates.example.com", true},
                                           UrlCase{"http://127.0.0.1:8080/x", true},
                                           UrlCase{"http://127.3.4.5/x", true},
                                           UrlCase{"http://localhost/x", true},
                                           UrlCase{"http://[::1]:99/x", true},
                                           UrlCase{"http://example.com/x", false},
                                           UrlCase{"http://127.0.0.1.example.com/x", false},
                                           UrlCase{"http://user@example.com/", false},
                                           UrlCase{"http://127.0.0.1@example.com/", false},
                                           UrlCase{"ftp://127.0.0.1/", false},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"https://", false},
                                           // Loopback is a dotted quad in 127.0.0.0/8, [::1] or
                                           // localhost; other names go to name resolution.
                                           UrlCase{"http://127.0.0.1.5/", false},
                                           UrlCase{"http://127./", false},
                                           UrlCase{"http://127.0.0.256/", false},
                                           // libcurl reads these as 127.0.0.1 and connects there, never resolving them
                                           UrlCase{"http://127.1/", true},
                                           UrlCase{"http://2130706433/", true},
                                           UrlCase{"http://127.0.0.1%2e5/", false},
                                           UrlCase{"http://127.0.0.1\\@example.com/", false},
                                           UrlCase{"http://[::ffff:127.0.0.1]/", false},
                                           UrlCase{"http://[::2]/", false},
                                           UrlCase{"http://localhost./", false},
                                           UrlCase{"http://localhost.example.com/", false},
                                           UrlCase{"http://LocalHost:8080/", true},
                                           UrlCase{"http://255.255.255.255/", false},
                                           UrlCase{"http://128.0.0.1/", false},
                                           UrlCase{"http://127.255.255.255/", true},
                                           UrlCase{"http:/127.0.0.1/", true},
                                           UrlCase{"http://127.0.0.1:99999/", false},
                                           UrlCase{"http://127.0.0.1 /", false}));

// A stand-in proxy on 127.0.0.1: it records every request it gets (method and target, as a
// proxy sees them, and any login offered) and refuses it, by default as forbidden.
class RecordingProxy {
 public:
  // The handler runs ahead of routing and reports the request as handled, so no routes are needed,
  // not even for CONNECT. Status and login methods are captured by value because the constructor's
  // parameters are gone when requests arrive.
  explicit RecordingProxy(int status = 403, std::vector<std::string> login_methods = {}) {
    proxy_.server.set_pre_routing_handler([this, status, login_methods](const httplib::Request& req,
                                                                         httplib::Response& res) {
      std::lock_guard lock(mutex_);
      seen_.push_back(req.method + " " + req.target);
      logins_.push_back(req.get_header_value("Proxy-Authorization"));
      res.status = status;
      // The headers are a multimap, so each method goes out as a Proxy-Authenticate line of its
      // own.
      for (const auto& method : login_methods) res.headers.emplace("Proxy-Authenticate", method);
      return httplib::Server::HandlerResponse::Handled;
    });
  }
  std::string url() const { return proxy_.base_url(); }
  // Returns a copy made under the lock, so the caller can look through it while the server's
  // threads may still be recording.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<std::string> logins() {
    std::lock_guard lock(mutex_);
    return logins_;
  }

 private:
  LocalHttpServer proxy_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::vector<std::string> logins_;  // the Proxy-Authorization of each request, empty when none
};

// Every variable by which libcurl would pick a proxy names `proxy`; none exempts a host.
void name_proxy_everywhere(testing::ScopedEnvironment& environment, const std::string& proxy) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    environment.set(name, proxy);
  }
  // A no_proxy inherited from the machine could list localhost. Loopback requests would then pass
  // the proxy by for that reason, and the tests for them would prove nothing.
  environment.set("no_proxy", std::nullopt);
  environment.set("NO_PROXY", std::nullopt);
}

// The environment's proxy carries requests to other hosts: the proxy is asked for a tunnel to
// the host, which is never looked up here.
TEST(Http, OtherHostsGoThroughTheProxyTheEnvironmentNames) {
  RecordingProxy proxy;
  testing::ScopedEnvironment environment;
  name_proxy_everywhere(environment, proxy.url());

  // The .invalid domain is reserved and does not resolve, so a request that depended on looking
  // the name up here would not get as far as the proxy.
  auto reply = http_request({.url = "https://updates.brightpass.invalid/brightpassapp/currentversion"});

  ASSERT_FALSE(reply);  // the stand-in refuses the tunnel
  EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
  // One tunnel request, to the default HTTPS port, and no second attempt after the refusal.
  EXPECT_EQ(proxy.seen(), std::vector<std::string>{"CONNECT updates.brightpass.invalid:443"});
}

// A proxy that asks who the app is, and accepts nobody: the request ends as one without a reply
// as soon as the proxy has refused it, and no password ever travels readable (Basic) to it.
// Linux has no credentials to offer here; Windows offers the signed-in user's by Negotiate or
// NTLM as far as the system can.
TEST(Http, ProxyThatRefusesEveryLoginEndsTheRequest) {
  RecordingProxy proxy(407, {"Negotiate", "NTLM", "Basic realm=\"school\""});
  testing::ScopedEnvironment environment;
  name_proxy_everywhere(environment, proxy.url());

  auto reply = http_request({.url = "https://updates.brightpass.invalid/brightpassapp/currentversion"});

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpFailure::NoReply);
  // Any other message means that the refusal ended the request and not the time limit.
  EXPECT_NE(reply.error().message, "operation timed out");
  // Without a recorded request the loop below would have nothing to check and would pass.
  ASSERT_FALSE(proxy.seen().empty());
  for (const auto& login : proxy.logins()) EXPECT_FALSE(login.starts_with("Basic")) << login;
}

// The parameter is a spelling of the loopback host, placed into the request's address as it
// stands.
class LoopbackHost : public ::testing::TestWithParam<const char*> {};

// A ticket to a loopback address reaches it directly: the proxy the environment names gets
// nothing, least of all the ticketing credentials.
TEST_P(LoopbackHost, IsReachedDirectlyWhateverTheEnvironmentSays) {
  RecordingProxy proxy;
  LocalHttpServer ticketing;
  std::mutex mutex;
  std::vector<std::string> secrets;
  ticketing.server.Post("/Tickets", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    secrets.push_back(req.get_header_value("Secret"));
    res.set_content(R"({"itemId":7})", "application/json");
  });
  testing::ScopedEnvironment environment;
  name_proxy_everywhere(environment, proxy.url());

  auto reply = http_request({.method = "POST",
                             .url = "http://"s + GetParam() + ":" + std::to_string(ticketing.port()) + "/Tickets",
                             .headers = {{"content-type", "application/json"},
                                         {"UserName", "api@example.com"},
                                         {"Secret", "s3cret"},
                                         {"ApiIntegrationCode", "CODE"}},
                             .body = "{}"});

  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
  // The proxy is named in the environment and still sees nothing, while the server below has
  // received the secret exactly once.
  EXPECT_EQ(proxy.seen(), std::vector<std::string>{});
  std::lock_guard lock(mutex);
  EXPECT_EQ(secrets, std::vector<std::string>{"s3cret"});
}

INSTANTIATE_TEST_SUITE_P(Hosts, LoopbackHost, ::testing::Values("127.0.0.1", "localhost", "127.1"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::ranges::replace(name, '.', '_');
                           return name;
                         });

// A redirect from one address to another, and whether it may be followed.
struct RedirectCase {
  const char* from;
  const char* to;
  bool allowed;
  friend void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.from << " -> " << c.to; }
};

class AllowedRedirect : public ::testing::TestWithParam<RedirectCase> {};

// Two rules meet here: the target must be an allowed address in itself, and a request that began
// on HTTPS may not go on over HTTP, not even to loopback.
TEST_P(AllowedRedirect, NeverFromHttpsDownToHttp) {
  EXPECT_EQ(is_allowed_redirect(GetParam().from, GetParam().to), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllowedRedirect,
    ::testing::Values(RedirectCase{"https://updates.example.com/a", "https://cdn.example.com/b", true},
                      RedirectCase{"http://127.0.0.1:80/a", "https://cdn.example.com/b", true},
                      RedirectCase{"http://127.0.0.1:80/a", "http://localhost:81/b", true},
                      RedirectCase{"https://updates.example.com/a", "http://127.0.0.1:8080/b", false},
                      RedirectCase{"https://127.0.0.1/a", "http://127.0.0.1/b", false},
                      RedirectCase{"HTTPS://updates.example.com/a", "HTTP://localhost/b", false},
                      RedirectCase{"http://127.0.0.1/a", "http://example.com/b", false}));

// Through a real TLS server: the redirect down to plain HTTP is refused and its target gets
// nothing, while one that stays on HTTPS is followed.
TEST(Http, RedirectFromHttpsToHttpIsRefused) {
  // The run-time check reports the test as skipped, and the #ifdef keeps the rest from being
  // compiled where the library was built without TLS.
  if (!testing::HAS_LOCAL_TLS_SERVER) GTEST_SKIP() << "this build's cpp-httplib has no TLS server";
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  testing::TempDir folder;
  const auto certificate = testing::make_test_certificate(folder.path(), "updates.brightpass.test");
  if (!certificate) GTEST_SKIP() << certificate.error();
  LocalHttpServer plain;
  // Atomic because the server's thread counts up while the test's own thread reads the value.
  std::atomic<int> plain_hits = 0;
  plain.server.Get("/new", [&](const httplib::Request&, httplib::Response& res) {
    ++plain_hits;
    res.set_content("1.4.6", "text/plain");
  });
  testing::LocalTlsServer secure(*certificate);
  secure.server.Get(
      "/down", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain.base_url() + "/new"); });
  secure.server.Get("/across", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(secure.base_url() + "/new");
  });
  secure.server.Get("/new",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("1.4.7", "text/plain"); });
  // The test's certificate is handed to the client as its authority, since no system store knows
  // it.
  const std::string ca_file = certificate->certificate.string();

  // Runs first to show that the TLS connection and a redirect within HTTPS both work with this
  // certificate, so a failure of the next request cannot be blamed on them.
  const auto across = http_request({.url = secure.base_url() + "/across", .ca_file = ca_file});
  ASSERT_TRUE(across) << across.error().message;
  EXPECT_EQ(across->body, "1.4.7");

  const auto down = http_request({.url = secure.base_url() + "/down", .ca_file = ca_file});
  ASSERT_FALSE(down);
  // The target is a loopback address that would be allowed by itself, so the refusal has to come
  // from the redirect rule, and the message tells the two apart.
  EXPECT_EQ(down.error().message, "refused to follow a redirect from HTTPS to HTTP");
  EXPECT_EQ(plain_hits, 0);
#endif
}

}  // namespace
}  // namespace brightpass
