#include "platform/system_proxy.hpp"

#include <gtest/gtest.h>

namespace brightpass {
namespace {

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
        ProxyCase{"PerSchemeListHttps", "https://updates.example.com/x", "http=web:80;https=secure:3128",
                  "", "http://secure:3128"},
        ProxyCase{"PerSchemeListHttp", "http://127.0.0.2/x", "http=web:80;https=secure:3128", "<-loopback>",
                  "http://web:80"},
        ProxyCase{"SchemeNamesAnyCaseAndBlanks", "https://a.example/", "HTTP=web:80 HTTPS=secure:3128", "",
                  "http://secure:3128"},
        ProxyCase{"NoEntryForTheSchemeIsDirect", "https://a.example/", "http=web:80;ftp=files:21", "", ""},
        ProxyCase{"SocksServesSchemesWithoutTheirOwn", "https://a.example/", "http=web:80;socks=sox:1080", "",
                  "socks4://sox:1080"},
        ProxyCase{"ValueWithItsOwnScheme", "https://a.example/", "https=http://secure:3128", "",
                  "http://secure:3128"},
        ProxyCase{"EmptyListIsDirect", "https://a.example/", "", "", ""},
        ProxyCase{"LocalMeansNoDot", "https://intranet/x", "proxy:8080", "<local>", ""},
        ProxyCase{"LocalLeavesDottedNames", "https://intranet.school/x", "proxy:8080", "<local>",
                  "http://proxy:8080"},
        ProxyCase{"WildcardSuffix", "https://Updates.Example.COM/x", "proxy:8080", "*.example.com;<local>", ""},
        ProxyCase{"WildcardAddressPrefix", "https://10.1.2.3/x", "proxy:8080", "10.*", ""},
        ProxyCase{"BypassListSplitByCommasAndBlanks", "https://b.example/x", "proxy:8080", "a.example, b.example",
                  ""},
        ProxyCase{"BypassEntryForAnotherHost", "https://example.com.evil/x", "proxy:8080", "*.example.com",
                  "http://proxy:8080"},
        ProxyCase{"BypassEntryWithScheme", "https://a.example/x", "proxy:8080", "https://a.example", ""},
        ProxyCase{"BypassEntryWithOtherScheme", "https://a.example/x", "proxy:8080", "http://a.example",
                  "http://proxy:8080"},
        ProxyCase{"LoopbackIsDirect", "http://127.0.0.1:8000/x", "proxy:8080", "", ""},
        ProxyCase{"LocalhostIsDirect", "http://localhost:8000/x", "proxy:8080", "", ""},
        ProxyCase{"LoopbackThroughTheProxyWhenAsked", "http://127.0.0.1:8000/x", "proxy:8080", "<-loopback>",
                  "http://proxy:8080"},
        ProxyCase{"UserInfoAndPortAreNotTheHost", "https://user@a.example:444/x", "proxy:8080", "a.example", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
