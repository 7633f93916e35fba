// The settings file: any bytes at brightpass.ini.
//
// Invariant: parse_settings never fails on any text; every value it keeps is non-empty, holds no
// line feed and is a part of the file's text (the bytes as written, or the UTF-16 that a
// byte-order mark announces, decoded); and the settings read back unchanged when written out
// again as `key = "value"` lines (so nothing about a value depends on what stood
// around it: a quote, a blank, a comment sign, a byte-order mark).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.hpp"
#include "fuzz_check.hpp"
#include "platform/text_decoding.hpp"

namespace {

using brightpass::Settings;

template <class Visit>
void for_each_setting(Settings& settings, Visit visit) {
  visit("update_base_url", settings.update_base_url);
  visit("update_public_key", settings.update_public_key);
  visit("support_website_url", settings.support_website_url);
  visit("support_email_address", settings.support_email_address);
  visit("autotask_base_url", settings.autotask_base_url);
  visit("autotask_user_name", settings.autotask_user_name);
  visit("autotask_secret", settings.autotask_secret);
  visit("autotask_integration_code", settings.autotask_integration_code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Settings settings = brightpass::parse_settings(text);
  const std::string decoded = brightpass::decode_file_text(text);

  std::string written = "[written again]\n";
  for_each_setting(settings, [&](std::string_view key, const std::optional<std::string>& value) {
    if (!value) return;
    FUZZ_CHECK(!value->empty());
    FUZZ_CHECK(value->find('\n') == std::string::npos);
    FUZZ_CHECK(decoded.find(*value) != std::string::npos);
    written += std::string(key) + " = \"" + *value + "\"\n";
  });
  FUZZ_CHECK(brightpass::parse_settings(written) == settings);
  return 0;
}
