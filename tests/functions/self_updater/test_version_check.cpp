/*
 * Two tables drive the tests, one through is_newer_version on bare strings and one through
 * check_for_update against a local HTTP server. Either way the std::expected result is reduced to
 * one of three outcomes and compared as text, so a failed check cannot pass for "no newer
 * version". The HTTP table repeats several rows of the first and adds what exists only on the
 * wire: status codes, charsets and byte order. The tests at the end cover a refused connection, a
 * server that does not answer and a body without end.
 */
#include "functions/self_updater/version_check.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "local_http_server.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;

enum class Outcome { Newer, NotNewer, Fails };

// Tests the expected before reading the bool inside it: an expected that holds false is a
// successful answer, NotNewer, while one without a value is Fails.
Outcome outcome_of(const std::expected<bool, std::string>& result) {
  if (!result) return Outcome::Fails;
  return *result ? Outcome::Newer : Outcome::NotNewer;
}

// Turns the outcome into words so that a failed EXPECT_EQ prints "newer" against "fails" instead
// of raw enum values.
std::string describe(Outcome outcome) {
  switch (outcome) {
    case Outcome::Newer:
      return "newer";
    case Outcome::NotNewer:
      return "not newer";
    case Outcome::Fails:
      return "fails";
  }
  // Reached only by a value outside the three enumerators; without it, control could run off the
  // end of a non-void function.
  return "?";
}

// --- The comparison alone -------------------------------------------------------------------

struct Comparison {
  const char* name;
  std::string_view offered;
  std::string_view own;
  Outcome expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Comparison. It prints the row's name in place of the bytes of the struct.
void PrintTo(const Comparison& c, std::ostream* os) { *os << c.name; }

class VersionComparison : public ::testing::TestWithParam<Comparison> {};

TEST_P(VersionComparison, DecidesAtTheFirstDifference) {
  const auto& c = GetParam();
  const auto result = is_newer_version(c.offered, c.own);
  EXPECT_EQ(describe(outcome_of(result)), describe(c.expected))
      << "'" << c.offered << "' against '" << c.own << "': " << (result ? "" : result.error());
}

// Numbers are compared from the left: for 1.10.0 against 1.9.0 the ones are equal and 10 > 9
// decides, although "10" sorts before "9" as text. In 2.x.y the 2 settles it before x is read, but
// 1.4.x gets as far as x and fails. The component count comes first: 1.5 against 1.4.5 fails even
// though 5 > 4 would have decided. The row names become part of the test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionComparison,
    ::testing::Values(
        Comparison{"Same", "1.4.5", "1.4.5", Outcome::NotNewer},
        Comparison{"NewerPatch", "1.4.6", "1.4.5", Outcome::Newer},
        Comparison{"NewerMinor", "1.5.0", "1.4.5", Outcome::Newer},
        Comparison{"OlderPatch", "1.3.9", "1.4.5", Outcome::NotNewer},
        Comparison{"OlderMajor", "0.9.9", "1.4.5", Outcome::NotNewer},
        Comparison{"NumbersNotText", "1.10.0", "1.9.0", Outcome::Newer},
        Comparison{"FirstDifferenceStopsTheWalkWhenNewer", "2.x.y", "1.4.5", Outcome::Newer},
        Comparison{"FirstDifferenceStopsTheWalkWhenOlder", "1.3.x", "1.4.5", Outcome::NotNewer},
        Comparison{"EqualComponentsGoOnToTheBrokenOne", "1.4.x", "1.4.5", Outcome::Fails},
        Comparison{"OwnComponentIsReadOnlyWhenReached", "2.4.5", "1.4.x", Outcome::Newer},
        Comparison{"BrokenOwnComponentFails", "1.4.5", "1.4.x", Outcome::Fails},
        Comparison{"LeadingZeros", "01.04.06", "1.4.5", Outcome::Newer},
        Comparison{"ExplicitPlus", "+1.4.6", "1.4.5", Outcome::Newer},
        Comparison{"NegativeComponent", "1.4.-6", "1.4.5", Outcome::NotNewer},
        Comparison{"MinusZeroIsZero", "1.4.-0", "1.4.0", Outcome::NotNewer},
        Comparison{"Int32Max", "1.4.2147483647", "1.4.5", Outcome::Newer},
        Comparison{"Int32Min", "-2147483648.0.0", "1.4.5", Outcome::NotNewer},
        Comparison{"BeyondInt32", "1.4.2147483648", "1.4.5", Outcome::Fails},
        Comparison{"ManyLeadingZerosAreNoOverflow", "1.4.000000000000000000006", "1.4.5", Outcome::Newer},
        Comparison{"FewerComponents", "1.5", "1.4.5", Outcome::Fails},
        Comparison{"MoreComponents", "1.4.5.1", "1.4.5", Outcome::Fails},
        Comparison{"EmptyIsOneEmptyComponent", "", "1.4.5", Outcome::Fails},
        Comparison{"LineFeedIsNotTrimmed", "1.4.5\n", "1.4.5", Outcome::Fails},
        Comparison{"LeadingSpaceIsNotTrimmed", " 1.4.6", "1.4.5", Outcome::Fails},
        Comparison{"EmptyComponent", "1..6", "1.4.5", Outcome::Fails},
        Comparison{"SignAlone", "1.4.+", "1.4.5", Outcome::Fails},
        Comparison{"TwoSigns", "1.4.+-6", "1.4.5", Outcome::Fails},
        Comparison{"NonAsciiDigit", "1.4.\xd9\xa6", "1.4.5", Outcome::Fails}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty string counts as one empty component against three, hence the length text and not a
// number error. "1.4.5\n" does have three components, so it fails later, at the last one; there
// the test asks only for some text, not for its wording.
TEST(VersionComparison, CountMismatchAndNonNumberFailWithTheirTexts) {
  EXPECT_EQ(is_newer_version("1.5", "1.4.5").error(), "Version numbers are not the same length");
  EXPECT_EQ(is_newer_version("", "1.4.5").error(), "Version numbers are not the same length");
  EXPECT_FALSE(is_newer_version("1.4.5\n", "1.4.5").error().empty());
}

// --- Against a real update service ------------------------------------------------------------

struct ServiceAnswer {
  const char* name;
  std::string body;
  std::string content_type;
  Outcome expected;
  // Defaults to 200, so only rows about error statuses spell it out. The row with 404 and the body
  // 1.4.6 still expects Newer, while the 503 page fails because its body is no version.
  int status = 200;  // not looked at
};

void PrintTo(const ServiceAnswer& c, std::ostream* os) { *os << c.name; }

class CheckForUpdate : public ::testing::TestWithParam<ServiceAnswer> {};

TEST_P(CheckForUpdate, ComparesTheServiceAnswerWithTheOwnVersion) {
  const auto& answer = GetParam();
  testing::LocalHttpServer service;
  // Atomic because the server runs the handler on a thread of its own while the test body reads
  // the count.
  std::atomic<int> requests = 0;
  // The path is part of what is tested: a request to another path would miss this handler and
  // leave the count at 0.
  service.server.Get("/brightpassapp/currentversion", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.status = answer.status;
    res.set_content(answer.body, answer.content_type);
  });
  const auto result = check_for_update({.base_url = service.base_url(), .own_version = "1.4.5"});
  EXPECT_EQ(describe(outcome_of(result)), describe(answer.expected)) << (result ? "" : result.error());
  // Exactly one request, also when the answer is an error page or unreadable: a failed check is
  // not repeated.
  EXPECT_EQ(requests, 1);
}

// The UTF-16 bodies carry an explicit length because they contain zero bytes, at which a plain
// literal would end. The five characters of 1.4.6 take 10 bytes, or 12 with a byte order mark. The
// literals are split before a digit since "\04" would be read as one octal escape. With charset
// utf-16 the mark chooses the byte order, and without a mark the body is read as big-endian.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckForUpdate,
    ::testing::Values(ServiceAnswer{"Same", "1.4.5", "text/plain", Outcome::NotNewer},
                      ServiceAnswer{"NewerPatch", "1.4.6", "text/plain", Outcome::Newer},
                      ServiceAnswer{"NewerMinor", "1.5.0", "text/plain", Outcome::Newer},
                      ServiceAnswer{"OlderPatch", "1.3.9", "text/plain", Outcome::NotNewer},
                      ServiceAnswer{"OlderMajor", "0.9.9", "text/plain", Outcome::NotNewer},
                      ServiceAnswer{"TwoComponents", "1.5", "text/plain", Outcome::Fails},
                      ServiceAnswer{"FourComponents", "1.4.5.1", "text/plain", Outcome::Fails},
                      ServiceAnswer{"Empty", "", "text/plain", Outcome::Fails},
                      ServiceAnswer{"TrailingLineFeed", "1.4.5\n", "text/plain", Outcome::Fails},
                      ServiceAnswer{"FirstComponentDecides", "2.x.y", "text/plain", Outcome::Newer},
                      ServiceAnswer{"LeadingZeros", "01.04.06", "text/plain", Outcome::Newer},
                      ServiceAnswer{"ExplicitPlus", "+1.4.6", "text/plain", Outcome::Newer},
                      ServiceAnswer{"ErrorPage", "<html><body>Service Unavailable</body></html>", "text/html",
                                    Outcome::Fails, 503},
                      ServiceAnswer{"NewerVersionWithAnErrorStatus", "1.4.6", "text/plain", Outcome::Newer, 404},
                      ServiceAnswer{"Latin1Body", "1.4.6", "text/plain; charset=iso-8859-1", Outcome::Newer},
                      ServiceAnswer{"Utf16Body", std::string("1\0.\0" "4\0.\0" "6\0", 10),
                                    "text/plain; charset=utf-16le", Outcome::Newer},
                      ServiceAnswer{"Utf16BigEndianWithoutMark", std::string("\0" "1\0.\0" "4\0.\0" "6", 10),
                                    "text/plain; charset=utf-16", Outcome::Newer},
                      ServiceAnswer{"Utf16BigEndianWithMark", std::string("\xfe\xff\0" "1\0.\0" "4\0.\0" "6", 12),
                                    "text/plain; charset=UTF-16", Outcome::Newer},
                      ServiceAnswer{"Utf16LittleEndianWithMark", std::string("\xff\xfe" "1\0.\0" "4\0.\0" "6\0", 12),
                                    "text/plain; charset=utf-16", Outcome::Newer},
                      ServiceAnswer{"Utf16BigEndianNamed", std::string("\0" "1\0.\0" "4\0.\0" "6", 10),
                                    "text/plain; charset=utf-16be", Outcome::Newer},
                      ServiceAnswer{"InvalidUtf8", "1.4.6\xff", "text/plain", Outcome::Fails}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckForUpdate, RefusedConnectionFails) {
  const auto result =
      check_for_update({.base_url = "http://127.0.0.1:" + std::to_string(testing::refused_port()), .own_version = "1.4.5"});
  EXPECT_FALSE(result);
}

// The short timeout of 200 ms keeps the test quick; the result has to be an error and not an
// endless wait.
TEST(CheckForUpdate, SilentServiceFailsAfterTheTimeOut) {
  testing::SilentServer silent;
  const auto result = check_for_update({.base_url = silent.base_url(), .own_version = "1.4.5", .timeout = 200ms});
  EXPECT_FALSE(result);
}

TEST(CheckForUpdate, EndlessBodyFailsWithoutExhaustingMemory) {
  testing::LocalHttpServer service;
  service.server.Get("/brightpassapp/currentversion", [](const httplib::Request&, httplib::Response& res) {
    // The provider never calls sink.done(), so the chunked body goes on until the client hangs up
    // and a write fails. The client therefore has to stop reading by its own decision.
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      const std::string chunk(64 * 1024, '1');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  const auto result = check_for_update({.base_url = service.base_url(), .own_version = "1.4.5"});
  // Fatal on purpose, because the next line reads error(), which may be called only when there is
  // no value.
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to get latest version");
}

}  // namespace
}  // namespace brightpass
