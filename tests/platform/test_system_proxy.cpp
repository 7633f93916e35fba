/*
 * Checks the proxy choice in two parts. Tables of cases drive the functions that work on text
 * alone: choosing a proxy from a setting's two lists, matching a bypass pattern, and reducing a
 * URL to the address to look up. LookupOnce is then tested with threads, using a look-up that
 * blocks until the test releases it, so that the test and not the scheduler decides what is still
 * pending.
 */
#include "platform/system_proxy.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brightpass {
namespace {

// `proxy_list` and `bypass_list` are the setting's two texts, passed on as they stand.
struct ProxyCase {
  const char* name;
  const char* url;
  const char* proxy_list;
  const char* bypass_list;
  const char* proxy;  // "" for a direct connection
};

void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class ProxyFromSetting : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyFromSetting, ChoosesTheProxyWindowsWouldUse) {
  const ProxyCase& c = GetParam();
  EXPECT_EQ(proxy_from_setting(c.url, c.proxy_list, c.bypass_list), c.proxy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyFromSetting,
    ::testing::Values(
        ProxyCase{"OneProxyForEveryScheme", "https://updates.example.com/x", "proxy.school:8080", "",
                  "http://proxy.school:8080"},
        ProxyCase{"PerSchemeListHttps", "https://updates.example.com/x", "http=web:80;https=secure:3128", "",
                  "http://secure:3128"},
        ProxyCase{"PerSchemeListHttp", "http://127.0.0.2/x", "http=web:80;https=secure:3128", "<-loopback>",
                  "http://web:80"},
        ProxyCase{"SchemeNamesAnyCaseAndBlanks", "https://a.example/", "HTTP=web:80 HTTPS=secure:3128", "",
                  "http://secure:3128"},
        ProxyCase{"NoEntryForTheSchemeIsDirect", "https://a.example/", "http=web:80;ftp=files:21", "", ""},
        ProxyCase{"SocksServesSchemesWithoutTheirOwn", "https://a.example/", "http=web:80;socks=sox:1080", "",
                  "socks4://sox:1080"},
        ProxyCase{"ValueWithItsOwnScheme", "https://a.example/", "https=http://secure:3128", "", "http://secure:3128"},
        ProxyCase{"EmptyListIsDirect", "https://a.example/", "", "", ""},
        ProxyCase{"LocalMeansNoDot", "https://intranet/x", "proxy:8080", "<local>", ""},
        ProxyCase{"LocalLeavesDottedNames", "https://intranet.school/x", "proxy:8080", "<local>", "http://proxy:8080"},
        ProxyCase{"WildcardSuffix", "https://Updates.Example.COM/x", "proxy:8080", "*.example.com;<local>", ""},
        ProxyCase{"WildcardAddressPrefix", "https://10.1.2.3/x", "proxy:8080", "10.*", ""},
        ProxyCase{"BypassListSplitByCommasAndBlanks", "https://b.example/x", "proxy:8080", "a.example, b.example", ""},
        ProxyCase{"BypassEntryForAnotherHost", "https://example.com.evil/x", "proxy:8080", "*.example.com",
                  "http://proxy:8080"},
        ProxyCase{"BypassEntryWithScheme", "https://a.example/x", "proxy:8080", "https://a.example", ""},
        ProxyCase{"BypassEntryWithOtherScheme", "https://a.example/x", "proxy:8080", "http://a.example",
                  "http://proxy:8080"},
        ProxyCase{"LoopbackIsDirect", "http://127.0.0.1:8000/x", "proxy:8080", "", ""},
        ProxyCase{"LocalhostIsDirect", "http://localhost:8000/x", "proxy:8080", "", ""},
        ProxyCase{"LoopbackThroughTheProxyWhenAsked", "http://127.0.0.1:8000/x", "proxy:8080", "<-loopback>",
                  "http://proxy:8080"},
        ProxyCase{"UserInfoAndPortAreNotTheHost", "https://user@a.example:444/x", "proxy:8080", "a.example", ""},
        // Loopback as the HTTP client reads it: a name that merely begins like an address is a
        // name, resolved elsewhere, and goes through the school's proxy.
        ProxyCase{"NameBeginningWith127IsNotLoopback", "https://127.attacker.example/x", "proxy:8080", "",
                  "http://proxy:8080"},
        ProxyCase{"AddressInsideANameIsNotLoopback", "https://127.0.0.1.nip.io/x", "proxy:8080", "",
                  "http://proxy:8080"},
        ProxyCase{"OtherLoopbackAddressIsDirect", "http://127.9.8.7:8000/x", "proxy:8080", "", ""},
        ProxyCase{"Ipv6LoopbackIsDirect", "http://[::1]:8000/x", "proxy:8080", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatternCase {
  const char* pattern;
  const char* text;
  bool matches;
  friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.text; }
};

class BypassPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(BypassPattern, StarStandsForAnyRun) {
  EXPECT_EQ(matches_bypass_pattern(GetParam().pattern, GetParam().text), GetParam().matches);
}

// A star may stand for nothing, but the pieces between stars may not share characters. "ab*ba"
// needs at least four, so "aba" fails although it both begins with "ab" and ends with "ba";
// likewise "*aa*aa" matches "aaaa" but not "aaa".
INSTANTIATE_TEST_SUITE_P(Cases, BypassPattern,
                         ::testing::Values(PatternCase{"a.example", "A.Example", true},
                                           PatternCase{"a.example", "a.example.org", false}, PatternCase{"*", "", true},
                                           PatternCase{"*", "anything", true}, PatternCase{"**", "x", true},
                                           PatternCase{"*.example.com", "updates.example.com", true},
                                           PatternCase{"*.example.com", "example.com", false},
                                           PatternCase{"10.*", "10.1.2.3", true},
                                           PatternCase{"10.*", "110.1.2.3", false}, PatternCase{"a*b*c", "abc", true},
                                           PatternCase{"a*b*c", "aXbYbZc", true}, PatternCase{"a*b*c", "acb", false},
                                           PatternCase{"ab*ba", "aba", false}, PatternCase{"*ab*ab*", "xabyab", true},
                                           PatternCase{"*aa*aa", "aaa", false}, PatternCase{"*aa*aa", "aaaa", true},
                                           PatternCase{"*x*", "yyy", false}));

// A pattern of many stars that almost matches a long name: trying every split of the name
// between the stars takes longer than any test run (about 10^14 splits here), so this finishes
// only with a matcher that never goes back.
TEST(BypassPatternCost, ManyStarsAgainstALongNameFinish) {
  // Builds "*a" 25 times and then "*b". The 60 letters of the host satisfy every "a", and only the
  // final "b" is nowhere to be found.
  std::string pattern;
  for (int i = 0; i < 25; ++i) pattern += "*a";
  pattern += "*b";
  const std::string host(60, 'a');
  EXPECT_FALSE(matches_bypass_pattern(pattern, host));
  // The same pattern as a bypass list: as it does not match, the proxy is kept, and this path must
  // finish as quickly.
  EXPECT_EQ(proxy_from_setting("https://" + host + "/x", "proxy:8080", pattern), "http://proxy:8080");
}

struct LookupCase {
  const char* url;
  const char* address;
};

class LookupAddress : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupAddress, IsSchemeHostAndPort) { EXPECT_EQ(lookup_address(GetParam().url), GetParam().address); }

// The host is put in lower case, a missing port becomes 443 for https or 80 for http, and user
// info, path, query and fragment are dropped. URLs that differ only in those parts therefore give
// one address. Text without a scheme gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupAddress,
    ::testing::Values(LookupCase{"https://Updates.Example.com/brightpassapp?x#y", "https://updates.example.com:443/"},
                      LookupCase{"https://user:pw@updates.example.com:8443/a", "https://updates.example.com:8443/"},
                      LookupCase{"http://example.com", "http://example.com:80/"},
                      LookupCase{"https://[2001:db8::1]/x", "https://[2001:db8::1]:443/"},
                      LookupCase{"no address", ""}));

// A look-up the test holds until it lets it go, counting how often it is made.
class HeldLookUp {
 public:
  // The returned function keeps `this`, so this object must outlive every call of it. The call is
  // counted before it blocks, which lets wait_until_made return while the look-up is still held.
  LookupOnce::LookUp look_up(std::string result) {
    return [this, result] {
      std::unique_lock lock(mutex_);
      ++made_;
      changed_.notify_all();
      // The flag stays set, so a look-up made after release() returns at once instead of waiting
      // for a notification that has already passed.
      changed_.wait(lock, [this] { return released_; });
      return std::optional<std::string>(result);
    };
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  void wait_until_made(int count) {
    std::unique_lock lock(mutex_);
    // At least, not exactly, `count`: a surplus look-up then shows up in the later check of made()
    // rather than as a test that hangs.
    changed_.wait(lock, [&] { return made_ >= count; });
  }
  int made() {
    std::lock_guard lock(mutex_);
    return made_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int made_ = 0;
  bool released_ = false;
};

// Long enough that a slow machine does not run into it; a wait ends as soon as the result is
// there.
constexpr auto LONG_WAIT = std::chrono::minutes(5);

// A caller whose time is up goes on without the result; the look-up goes on, and its result
// serves every later caller without a second look-up.
TEST(LookupOnce, CallerWhoseTimeIsUpGoesOnAndTheResultStays) {
  LookupOnce lookups;
  HeldLookUp held;
  EXPECT_EQ(lookups.find("https://a.example:443/", std::chrono::milliseconds(0), held.look_up("http://proxy:8080")),
            std::nullopt);
  // With no time to wait, find may return before the look-up has begun, so the test waits for its
  // start before letting it go.
  held.wait_until_made(1);
  held.release();
  // A second look-up would give "other", so the first one's address shows that the stored result
  // was used.
  EXPECT_EQ(lookups.find("https://a.example:443/", LONG_WAIT, held.look_up("other")), "http://proxy:8080");
  EXPECT_EQ(held.made(), 1);
}

// Callers on several threads at once: one look-up per key, whatever their number.
TEST(LookupOnce, OneLookUpPerKeyForCallersOnManyThreads) {
  LookupOnce lookups;
  HeldLookUp held;
  const std::vector<std::string> keys{"https://a.example:443/", "https://b.example:443/"};
  // Sized before the threads start: each writes only its own element, so no lock is needed as long
  // as the vector does not grow.
  std::vector<std::optional<std::string>> results(8);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string& key = keys[i % keys.size()];
    // `i` and `key` are captured by value because both change with the loop. Even callers ask for
    // the first key and odd ones for the second, four each.
    callers.emplace_back([&, i, key] { results[i] = lookups.find(key, LONG_WAIT, held.look_up("proxy for " + key)); });
  }
  // Both look-ups must be under way before either is released, so a held look-up for one key may
  // not block the other key's.
  held.wait_until_made(2);
  held.release();
  // Joining comes before the results are read, since the threads write them without a lock.
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(held.made(), 2);
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], "proxy for " + keys[i % keys.size()]);
}

// The exception must not leave find; the caller gets the same empty answer as when nothing was
// found.
TEST(LookupOnce, LookUpThatThrowsFindsNothing) {
  LookupOnce lookups;
  EXPECT_EQ(lookups.find("k", LONG_WAIT, []() -> std::optional<std::string> { throw std::runtime_error("no"); }),
            std::nullopt);
}

}  // namespace
}  // namespace brightpass
