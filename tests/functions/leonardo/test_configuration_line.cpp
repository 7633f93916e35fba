/*
 * Checks the line of text that format_configuration_line makes from an UploadRequest: fifteen
 * values separated by '|' and closed by a line break. Compile-time assertions first show which
 * option rows the tables refuse. One test then changes each value in turn to see that it reaches
 * the line, and a table of cases compares whole lines byte for byte. The run-time tests start from
 * fresh_request and edit it, so an expected line shows the page's defaults wherever a case sets
 * nothing.
 */
#include "functions/leonardo/configuration_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "functions/leonardo/options.hpp"
#include "pages/main_page/main_page.hpp"

namespace brightpass {
namespace {

// The build-time checks of the option lists refuse the tables a list change can leave behind.
constexpr std::array<CodeRow, 3> SHADES{{{"Red", '0'}, {"Green", '1'}, {"Blue", '2'}}};
// The intact list has to pass, so that each refusal below can be put down to the one row that
// differs from it.
static_assert(distinct_rows(SHADES));
// "Blue" added to the list, its code forgotten: a row without its code, or with no row at all in
// its place, does not compile.
static_assert(!std::is_constructible_v<CodeRow, std::string_view>);
// An array of four given three rows would build the fourth from nothing. Without a default
// constructor that is an error instead of a blank row.
static_assert(!std::is_default_constructible_v<CodeRow>);
// A row without one of its rules, or with its rules the wrong way round.
static_assert(!std::is_constructible_v<WifiSecurityRow, std::string_view, char, WifiPassword>);
// The rules are told apart by their types, so swapped arguments match no constructor. Two plain
// bools would be accepted either way round.
static_assert(!std::is_constructible_v<WifiSecurityRow, std::string_view, char, EapRows, WifiPassword>);
static_assert(!std::is_constructible_v<ProxyTypeRow, std::string_view, char, ManualAddressAndPort>);
static_assert(!std::is_constructible_v<ProxyTypeRow, std::string_view, char, ManualAddressAndPort, AutoConfigAddress>);
// A label twice (a misspelling can only make a new label), an empty label, and two labels the
// device could not tell apart.
static_assert(!distinct_rows(std::array<CodeRow, 3>{{{"Red", '0'}, {"Green", '1'}, {"Green", '2'}}}));
static_assert(!distinct_rows(std::array<CodeRow, 3>{{{"Red", '0'}, {"Green", '1'}, {"", '2'}}}));
static_assert(!distinct_rows(std::array<CodeRow, 3>{{{"Red", '0'}, {"Green", '1'}, {"Blue", '1'}}}));
// The zero character differs from the other two codes and is still refused: it cannot serve as a
// code.
static_assert(!distinct_rows(std::array<CodeRow, 3>{{{"Red", '0'}, {"Green", '1'}, {"Blue", '\0'}}}));
// These rows carry no code, so the label alone decides.
static_assert(!distinct_rows(std::array<LabelRow, 2>{{{"Red"}, {"Red"}}}));

// The request that a new page builds before any edit: "None", direct connection, port "80".
UploadRequest fresh_request() { return MainPage(make_status_channel().first).build_upload_request(); }

// Sets the four EAP choices that come out as 3, PEAP, 1 and 1 in the line. Cases call it first and
// then override single values.
void eap_defaults(UploadRequest& r) {
  r.wifi_security = "EAP";
  r.eap_method = "PEAP";
  r.eap_auth_method = "Automatic";
  r.eap_server_side_check = "Default - Check Server";
}

// The edit is applied to a fresh request, and the expected text includes the closing line break.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct LineCase {
  std::string name;
  std::function<void(UploadRequest&)> edit;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationLine : public ::testing::TestWithParam<LineCase> {};

// Every value of the configuration reaches the line, and every text value its safety check. The
// binding stops this test compiling when a value is added to DeviceConfiguration; the count below
// then fails until the value has a row, and the row fails while the line leaves it out.
TEST(ConfigurationLineFields, EveryValueReachesTheLineAndItsSafetyCheck) {
  [[maybe_unused]] const auto& [wifi_ssid, wifi_password, service_email, service_password, sso, wifi_security,
                                eap_method, eap_auth_method, eap_server_side_check, eap_account_identity,
                                eap_account_identity_password, proxy_connection_type, proxy_auto_config_url,
                                proxy_manual_address, proxy_manual_port] = DeviceConfiguration{};
  // Must equal the number of names in the binding above: nine texts and six other values.
  constexpr std::size_t VALUES = 15;
  const std::vector<std::pair<const char*, std::string DeviceConfiguration::*>> texts{
      {"wifi_ssid", &DeviceConfiguration::wifi_ssid},
      {"wifi_password", &DeviceConfiguration::wifi_password},
      {"service_email", &DeviceConfiguration::service_email},
      {"service_password", &DeviceConfiguration::service_password},
      {"eap_account_identity", &DeviceConfiguration::eap_account_identity},
      {"eap_account_identity_password", &DeviceConfiguration::eap_account_identity_password},
      {"proxy_auto_config_url", &DeviceConfiguration::proxy_auto_config_url},
      {"proxy_manual_address", &DeviceConfiguration::proxy_manual_address},
      {"proxy_manual_port", &DeviceConfiguration::proxy_manual_port},
  };
  // Each change must give a different code or text from the fresh one. Do Not Check is written as
  // 0 where a fresh line has 1; choosing the default check would leave the line as it was and
  // fail.
  const std::vector<std::pair<const char*, std::function<void(DeviceConfiguration&)>>> others{
      {"sso", [](DeviceConfiguration& c) { c.sso = true; }},
      {"wifi_security", [](DeviceConfiguration& c) { c.wifi_security = std::string(WifiSecurity::WEP); }},
      {"eap_method", [](DeviceConfiguration& c) { c.eap_method = std::string(EapMethod::PEAP); }},
      {"eap_auth_method", [](DeviceConfiguration& c) { c.eap_auth_method = std::string(EapAuthMethod::EAP_MD5); }},
      {"eap_server_side_check",
       [](DeviceConfiguration& c) { c.eap_server_side_check = std::string(EapServerSideCheck::DO_NOT_CHECK); }},
      {"proxy_connection_type",
       [](DeviceConfiguration& c) { c.proxy_connection_type = std::string(ProxyConnectionType::MANUAL); }},
  };
  ASSERT_EQ(texts.size() + others.size(), VALUES);

  const std::string fresh_line = format_configuration_line(fresh_request());
  for (const auto& [name, member] : texts) {
    // A new request for each member, so the marker found in the line can have come from that
    // member alone.
    UploadRequest request = fresh_request();
    request.*member = "marked-value";
    EXPECT_NE(format_configuration_line(request).find("marked-value"), std::string::npos) << name;
    // A '|' inside a text would split it into two values, so the request must be refused whichever
    // text holds it.
    request.*member = "one|two";
    EXPECT_FALSE(line_safe(request)) << name;
  }
  for (const auto& [name, change] : others) {
    UploadRequest request = fresh_request();
    change(request);
    EXPECT_NE(format_configuration_line(request), fresh_line) << name;
  }
}

TEST_P(ConfigurationLine, IsWrittenByteForByte) {
  UploadRequest request = fresh_request();
  GetParam().edit(request);
  EXPECT_EQ(format_configuration_line(request), GetParam().expected);
}

// The values follow the order of the binding in the test above. An empty wifi_password, account
// identity, identity password, proxy URL, address or port is written as one space; an empty
// wifi_ssid, service_email, service_password or eap_method as nothing. So a line without texts
// begins "| |||".
const LineCase LINE_CASES[] = {
    {"OpenNetworkWithFreshDefaults",
     [](UploadRequest& r) {
       r.wifi_ssid = "Office";
       r.service_email = "enrol@example.com";
       r.service_password = "s3cret";
     },
     "Office| |enrol@example.com|s3cret|0|0||0|1| | |0| | |80\n"},
    {"EapNetworkWithPageDefaultsAndSso",
     [](UploadRequest& r) {
       r.wifi_ssid = "Campus";
       // Written although the security is EAP: the formatter does not drop a value that the chosen
       // type has no use for.
       r.wifi_password = "unused";
       r.service_email = "enrol@school.example";
       r.service_password = "pw";
       r.sso = true;
       eap_defaults(r);
       r.eap_account_identity = "student";
       r.eap_account_identity_password = "idpw";
     },
     "Campus|unused|enrol@school.example|pw|1|3|PEAP|1|1|student|idpw|0| | |80\n"},
    {"DoNotCheckAndOtherAuthMethods",
     [](UploadRequest& r) {
       eap_defaults(r);
       // The authentication codes are 1 for Automatic, 2 for EAP-MD5 and 3 for MSCHAPv2; 0 stands
       // for no known label.
       r.eap_auth_method = "MSCHAPv2";
       r.eap_server_side_check = "Do Not Check";
     },
     "| |||0|3|PEAP|3|0| | |0| | |80\n"},
    {"EapMd5",
     [](UploadRequest& r) {
       eap_defaults(r);
       r.eap_auth_method = "EAP-MD5";
     },
     "| |||0|3|PEAP|2|1| | |0| | |80\n"},
    {"WepAndAutomaticProxy",
     [](UploadRequest& r) {
       r.wifi_security = "WEP";
       r.proxy_connection_type = "Automatic proxy configuration";
       r.proxy_auto_config_url = "http://wpad.example/proxy.pac";
     },
     "| |||0|1||0|1| | |1|http://wpad.example/proxy.pac| |80\n"},
    {"PskAndAutoDiscovery",
     [](UploadRequest& r) {
       r.wifi_security = "PSK (WPA Or RSN)";
       r.proxy_connection_type = "Web proxy auto-discovery";
     },
     "| |||0|2||0|1| | |2| | |80\n"},
    {"ManualProxy",
     [](UploadRequest& r) {
       r.proxy_connection_type = "Manual proxy configuration";
       r.proxy_manual_address = "10.0.0.1";
       r.proxy_manual_port = "3128";
     },
     "| |||0|0||0|1| | |3| |10.0.0.1|3128\n"},
    {"LabelsThatDifferInCaseOrSpacesFallBack",
     [](UploadRequest& r) {
       // Labels are matched exactly, with no trimming or change of case. An unknown security,
       // authentication or proxy label gives 0.
       r.wifi_security = "wep";
       r.eap_method = "peap";  // written as it is: the method is a text, not a code
       r.eap_auth_method = "Automatic ";
       // The fallback here is 1, the code of the default check, so a misspelt label does not
       // switch the server check off.
       r.eap_server_side_check = "do not check";
       r.proxy_connection_type = " Manual proxy configuration";
     },
     "| |||0|0|peap|0|1| | |0| | |80\n"},
    {"EveryOtherLabelFallsBack",
     [](UploadRequest& r) {
       r.wifi_security = "EAP-TLS";
       r.eap_auth_method = "PAP";
       r.eap_server_side_check = "Check";
       r.proxy_connection_type = "Direct";
     },
     "| |||0|0||0|1| | |0| | |80\n"},
    {"EmptyEverything",
     [](UploadRequest& r) {
       r.wifi_security.reset();       // no choice
       r.proxy_connection_type = "";  // an empty label
       // Clearing the port removes the page's 80, and the line then ends with a space before the
       // line break.
       r.proxy_manual_port.clear();
     },
     "| |||0|0||0|1| | |0| | | \n"},
    {"OneSpaceValuesAreWrittenAsThatSpace",
     [](UploadRequest& r) {
       // For wifi_ssid a space and an empty text differ in the line; for wifi_password they look
       // the same.
       r.wifi_ssid = " ";
       r.wifi_password = " ";
       r.service_email = " ";
       r.service_password = " ";
       r.eap_method = " ";
       r.eap_account_identity = " ";
       r.eap_account_identity_password = " ";
       r.proxy_auto_config_url = " ";
       r.proxy_manual_address = " ";
       r.proxy_manual_port = " ";
     },
     " | | | |0|0| |0|1| | |0| | | \n"},
    {"Utf8TextsAreTheirBytes",
     [](UploadRequest& r) {
       // These escapes are encoded in the compiler's execution character set, which must be UTF-8
       // for the bytes spelled out below to match.
       r.wifi_ssid = "Caf\u00e9 \u2615";
       r.wifi_password = "p\u00e4ss\u00f6";
       r.service_email = "\u00fcser@ex\u00e4mple.de";
       r.service_password = "\U0001F511";
       r.eap_account_identity = "\u5b66\u751f";
     },
     "Caf\xc3\xa9 \xe2\x98\x95|p\xc3\xa4ss\xc3\xb6|\xc3\xbcser@ex\xc3\xa4mple.de|\xf0\x9f\x94\x91|0|0||0|1|"
     "\xe5\xad\xa6\xe7\x94\x9f| |0| | |80\n"},
    {"SeparatorsAndLineBreaksInTextsAreNotEscaped",
     [](UploadRequest& r) {
       // The formatter copies both characters as they are, so this line splits into sixteen values
       // instead of fifteen. Refusing a '|' is the task of line_safe, not of the formatter.
       r.wifi_ssid = "a|b";
       r.service_password = "x\ny";
     },
     "a|b| ||x\ny|0|0||0|1| | |0| | |80\n"},
};

INSTANTIATE_TEST_SUITE_P(Leonardo, ConfigurationLine, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brightpass
