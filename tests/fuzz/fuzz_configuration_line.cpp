// The configuration line: whatever a user types or pastes into the form, then Save.
//
// The input is a sequence of form edits (texts, choices from the lists, ticks) with Saves among
// them, sent to the page as the window would send them.
// Invariant: every Save the page accepts hands over a line that the device reads as intended:
// exactly 15 fields separated by "|", one line feed at its very end and no other control
// character, each text field holding the form's text as typed (or the one space that stands for
// an empty one) and each code field one of the device's codes for the choice made.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/settings.hpp"
#include "base/status_channel.hpp"
#include "functions/leonardo/configuration_line.hpp"
#include "functions/leonardo/options.hpp"
#include "fuzz_check.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/message_handler.hpp"

namespace {

using namespace brightpass;

// What the desktop would answer: No to every question, and no worker thread is started; the
// requests that would have gone to a device are kept.
class KeepingEffects final : public PageEffects {
 public:
  std::vector<UploadRequest> uploads;
  void show_error(std::string_view) override {}
  void show_notice(std::string_view, std::string_view) override {}
  bool ask_question(std::string_view, std::string_view) override { return false; }
  std::expected<LaunchOutcome, std::string> launch_uri(const std::string&) override {
    return LaunchOutcome::NothingLaunched;
  }
  std::expected<void, std::string> start_new_instance() override { return {}; }
  void start_upload(UploadRequest request) override { uploads.push_back(std::move(request)); }
  void report_fault(std::string, std::source_location) override {}
};

template <std::size_t N>
std::string pick(FuzzedDataProvider& input, const std::array<std::string_view, N>& labels) {
  return std::string(labels[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)]);
}

PageMessage next_message(FuzzedDataProvider& input) {
  const auto text = [&] { return input.ConsumeRandomLengthString(48); };
  switch (input.ConsumeIntegralInRange(0, 17)) {
    case 0: return WifiSsidChanged{text()};
    case 1: return WifiPasswordChanged{text()};
    case 2: return ServiceEmailChanged{text()};
    case 3: return ServicePasswordChanged{text()};
    case 4: return EapAccountIdentityChanged{text()};
    case 5: return EapAccountIdentityPasswordChanged{text()};
    case 6: return ProxyAutoConfigUrlChanged{text()};
    case 7: return ProxyManualAddressChanged{text()};
    case 8: return ProxyManualPortChanged{text()};
    case 9: return WifiSecurityUpdated{pick(input, WifiSecurity::LABELS)};
    case 10: return EapMethodUpdated{pick(input, EapMethod::LABELS)};
    case 11: return EapAuthMethodUpdated{pick(input, EapAuthMethod::LABELS)};
    case 12: return EapServerSideCheckUpdated{pick(input, EapServerSideCheck::LABELS)};
    case 13: return ProxyConnectionTypeUpdated{pick(input, ProxyConnectionType::LABELS)};
    case 14: return SSOToggled{input.ConsumeBool()};
    case 15: return PeapIdentitySameAsServiceAccountToggled{input.ConsumeBool()};
    case 16: return KeepValuesToggled{input.ConsumeBool()};
    default: return SaveButtonPressed{};
  }
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto bar = line.find('|');
    fields.push_back(line.substr(0, bar));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

std::string_view or_space(const std::string& text) { return text.empty() ? std::string_view(" ") : text; }

void check_line(const UploadRequest& request) {
  const std::string line = format_configuration_line(request);
  FUZZ_CHECK(line.ends_with('\n'));
  const std::string_view body(line.data(), line.size() - 1);
  for (const char c : body) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F);
  }
  const auto fields = split_fields(body);
  FUZZ_CHECK(fields.size() == 15);
  const auto is_code = [](std::string_view field, std::string_view codes) {
    return field.size() == 1 && codes.find(field.front()) != std::string_view::npos;
  };
  FUZZ_CHECK(fields[0] == request.wifi_ssid);
  FUZZ_CHECK(fields[1] == or_space(request.wifi_password));
  FUZZ_CHECK(fields[2] == request.service_email);
  FUZZ_CHECK(fields[3] == request.service_password);
  FUZZ_CHECK(fields[4] == (request.sso ? "1" : "0"));
  FUZZ_CHECK(is_code(fields[5], "0123"));
  FUZZ_CHECK(fields[6] == label_or_empty(request.eap_method));
  FUZZ_CHECK(is_code(fields[7], "0123"));
  FUZZ_CHECK(is_code(fields[8], "01"));
  FUZZ_CHECK(fields[9] == or_space(request.eap_account_identity));
  FUZZ_CHECK(fields[10] == or_space(request.eap_account_identity_password));
  FUZZ_CHECK(is_code(fields[11], "0123"));
  FUZZ_CHECK(fields[12] == or_space(request.proxy_auto_config_url));
  FUZZ_CHECK(fields[13] == or_space(request.proxy_manual_address));
  FUZZ_CHECK(fields[14] == or_space(request.proxy_manual_port));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto [sender, receiver] = make_status_channel();
  MainPage page(sender);
  KeepingEffects effects;
  const Settings settings;
  for (int messages = 0; messages < 64 && input.remaining_bytes() > 0; ++messages) {
    update(page, AppMessage{next_message(input)}, effects, settings);
  }
  update(page, AppMessage{PageMessage{SaveButtonPressed{}}}, effects, settings);
  for (const UploadRequest& request : effects.uploads) check_line(request);
  return 0;
}
