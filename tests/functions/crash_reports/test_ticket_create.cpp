/*
 * Checks the client that files a ticket over HTTP: what it sends, how it sorts replies into
 * success or one of several errors, and how it behaves when the service is unreachable, silent or
 * stops halfway. Most tests start a local server whose handler records the request or plays a
 * fixed reply, then call create_ticket and look at the result. Where an error's description is
 * checked for the secret, it must not contain it. The last test covers building the settings,
 * which needs no server.
 */
#include "functions/crash_reports/autotask.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "functions/crash_reports/crash_report.hpp"
#include "local_http_server.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;

// No '%': the test server's HTTP library decodes %-escapes in header values it receives.
const std::string SECRET = "s3cr3t!#$&'()*+,-./:;<=>?";
// The settings' base URL ends with this path and the client adds "/Tickets" to it, so the handlers
// listen on the two joined.
const std::string BASE_PATH = "/atservicesrest/v1.0";

AutotaskSettings settings_for(const std::string& server_base) {
  return {server_base + BASE_PATH, "api@example.com", SECRET, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"};
}

TEST(TicketCreate, PostsTheTicketWithItsHeadersAndReadsTheItemId) {
  LocalHttpServer server;
  std::mutex mutex;
  std::string method, path, body, content_type, user, secret, code;
  server.server.Post(BASE_PATH + "/Tickets", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    method = req.method;
    path = req.path;
    body = req.body;
    content_type = req.get_header_value("content-type");
    user = req.get_header_value("UserName");
    secret = req.get_header_value("Secret");
    code = req.get_header_value("ApiIntegrationCode");
    // A null "errors" has to read the same as a missing one, and keys the client does not know
    // must not make the reply invalid.
    res.set_content(R"({"itemId":4711,"errors":null,"extra":{"ignored":true}})", "application/json");
  });
  const Ticket ticket = crash_ticket(report_text("/src/x.cpp", 12, DISABLED_BACKTRACE));

  const auto reply = create_ticket(settings_for(server.base_url()), ticket);

  ASSERT_TRUE(reply) << describe(reply.error());
  EXPECT_EQ(*reply, (CreateTicketResponse{4711, std::nullopt}));
  std::lock_guard lock(mutex);
  EXPECT_EQ(method, "POST");
  EXPECT_EQ(path, BASE_PATH + "/Tickets");
  EXPECT_EQ(body, ticket_json(ticket));
  EXPECT_EQ(content_type, "application/json");
  EXPECT_EQ(user, "api@example.com");
  EXPECT_EQ(secret, SECRET);
  EXPECT_EQ(code, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
}

struct ReplyCase {
  const char* name;
  int status;
  std::string body;
  std::size_t kind;  // index into CreateTicketError, or npos for success
  // Empty when the reply gives no id, whether the key is missing or null. The error cases leave it
  // out, as it is compared on success only.
  std::optional<std::int64_t> item_id;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class TicketCreateReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TicketCreateReply, StatusAndBodyDecideTheOutcome) {
  const ReplyCase& c = GetParam();
  LocalHttpServer server;
  server.server.Post(BASE_PATH + "/Tickets", [&](const httplib::Request&, httplib::Response& res) {
    res.status = c.status;
    res.set_content(c.body, "application/json");
  });

  const auto reply = create_ticket(settings_for(server.base_url()), crash_ticket("r"));

  if (c.kind == std::variant_npos) {
    ASSERT_TRUE(reply) << describe(reply.error());
    EXPECT_EQ(reply->item_id, c.item_id);
    return;
  }
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().index(), c.kind) << describe(reply.error());
  if (const auto* status = std::get_if<TicketErrorStatus>(&reply.error())) {
    EXPECT_EQ(status->body, c.body);
  }
  // The description includes details of the failure, so the check runs for each failing reply,
  // whatever its kind.
  EXPECT_EQ(describe(reply.error()).find(SECRET), std::string::npos);
}

// Positions of the alternatives within CreateTicketError; reordering that variant means changing
// these. OK is variant_npos, which no alternative can have as its index.
constexpr std::size_t ERROR_STATUS = 1;
constexpr std::size_t INVALID = 3;
constexpr std::size_t OK = std::variant_npos;

// Statuses 400 to 599 are errors whatever the body says; 399 and 600, just outside, have their
// body parsed like 200. A parsed body must be an object, and its itemId a whole number that fits
// in 64 signed bits: 9223372036854775808 is one more than the largest.
INSTANTIATE_TEST_SUITE_P(
    Replies, TicketCreateReply,
    ::testing::Values(ReplyCase{"bad_request", 400, R"({"errors":["Secret is wrong"]})", ERROR_STATUS},
                      ReplyCase{"server_error", 500, "internal error", ERROR_STATUS},
                      ReplyCase{"last_error_status", 599, "", ERROR_STATUS},
                      ReplyCase{"created", 201, R"({"itemId":12})", OK, 12},
                      ReplyCase{"empty_object", 200, "{}", OK, std::nullopt},
                      ReplyCase{"status_below_the_error_range", 399, R"({"itemId":null})", OK, std::nullopt},
                      ReplyCase{"status_above_the_error_range", 600, R"({"itemId":3})", OK, 3},
                      ReplyCase{"garbage", 200, "<html>gateway</html>", INVALID},
                      ReplyCase{"empty_body", 200, "", INVALID},
                      ReplyCase{"not_an_object", 200, "[1]", INVALID},
                      ReplyCase{"item_id_as_text", 200, R"({"itemId":"12"})", INVALID},
                      ReplyCase{"item_id_fractional", 200, R"({"itemId":1.5})", INVALID},
                      ReplyCase{"item_id_too_large", 200, R"({"itemId":9223372036854775808})", INVALID},
                      ReplyCase{"errors_not_text", 200, R"({"itemId":1,"errors":["x"]})", INVALID}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicketCreate, ErrorsTextIsRead) {
  // Here "errors" is plain text and is kept, unlike the list refused among the replies above. A
  // negative id is taken as it stands.
  EXPECT_EQ(parse_create_ticket_response(R"({"errors":"quota","itemId":-1})"),
            (CreateTicketResponse{-1, "quota"}));
}

TEST(TicketCreate, UnreachableServiceIsARequestFailureNamingTheEntity) {
  const auto reply =
      create_ticket(settings_for("http://127.0.0.1:" + std::to_string(testing::refused_port())), crash_ticket("r"));
  ASSERT_FALSE(reply);
  const auto* failed = std::get_if<TicketRequestFailed>(&reply.error());
  ASSERT_NE(failed, nullptr) << describe(reply.error());
  EXPECT_EQ(failed->entity, "Tickets");
  EXPECT_EQ(describe(reply.error()).find(SECRET), std::string::npos);
}

TEST(TicketCreate, SilentServiceEndsWithTheTimeout) {
  testing::SilentServer silent;
  // The short timeout is passed in to keep the test quick. No reply has begun when it runs out, so
  // this counts as a failed request, not as a failed read of the body.
  const auto reply = create_ticket(settings_for(silent.base_url()), crash_ticket("r"), 200ms);
  ASSERT_FALSE(reply);
  EXPECT_TRUE(std::holds_alternative<TicketRequestFailed>(reply.error())) << describe(reply.error());
}

TEST(TicketCreate, PlainHttpToAnotherHostIsRefusedBeforeAnythingIsSent) {
  // The address belongs to a range reserved for documentation, so no real service answers there.
  // The other tests use plain HTTP to this machine, which the client accepts.
  AutotaskSettings settings = settings_for("http://192.0.2.1");
  const auto reply = create_ticket(settings, crash_ticket("r"));
  ASSERT_FALSE(reply);
  EXPECT_TRUE(std::holds_alternative<TicketRequestFailed>(reply.error()));
  EXPECT_EQ(describe(reply.error()).find(SECRET), std::string::npos);
}

TEST(TicketCreate, BodyThatStopsIsABodyReadFailure) {
  LocalHttpServer server;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  server.server.Post(BASE_PATH + "/Tickets", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      // Sends the six bytes of an unfinished object and then blocks. The client already has the
      // status and headers by then, so its timeout strikes while it reads the body, which is a
      // different error from a request that got no reply.
      sink.write("{\"item", 6);
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
      sink.done();
      return true;
    });
  });
  const auto reply = create_ticket(settings_for(server.base_url()), crash_ticket("r"), 200ms);
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that the provider cannot miss the change between checking the flag
    // and going to sleep. This comes before the ASSERT, which could otherwise leave the test with
    // the provider still waiting.
    release = true;
  }
  released.notify_all();
  ASSERT_FALSE(reply);
  EXPECT_TRUE(std::holds_alternative<TicketBodyReadFailed>(reply.error())) << describe(reply.error());
}

TEST(TicketCreate, SettingsNeedAllFourValues) {
  Settings settings;
  settings.autotask_base_url = "https://example.com/atservicesrest/v1.0";
  settings.autotask_user_name = "api@example.com";
  settings.autotask_secret = SECRET;
  // Three values are not enough; the same settings are accepted below once the fourth is added,
  // and all four come through unchanged.
  EXPECT_FALSE(autotask_settings(settings));
  settings.autotask_integration_code = "CODE";
  const auto autotask = autotask_settings(settings);
  ASSERT_TRUE(autotask);
  EXPECT_EQ(autotask->base_url, "https://example.com/atservicesrest/v1.0");
  EXPECT_EQ(autotask->user_name, "api@example.com");
  EXPECT_EQ(autotask->secret, SECRET);
  EXPECT_EQ(autotask->integration_code, "CODE");
}

}  // namespace
}  // namespace brightpass
