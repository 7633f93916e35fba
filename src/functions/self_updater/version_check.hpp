// The start-up version check: asks the update service for the current version and compares it
// with the app's own. The comparison is a plain function of its inputs; the answer is read with
// decode_body_text.
// Threads: any thread; check_for_update blocks its caller until the service has answered or the
// time-outs have run out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_version.hpp"
#include "platform/text_decoding.hpp"  // decode_body_text, how the answer is read

namespace brightpass {

// A version answer is a few bytes; anything larger is not one.
inline constexpr std::size_t MAX_VERSION_BODY_BYTES = 64 * 1024;

// One version component: parse_signed_decimal for a signed 32-bit integer (an optional "+" or
// "-", then one or more ASCII digits, nothing else; leading zeros do not count).
std::optional<std::int32_t> parse_version_component(std::string_view text);

// Whether `offered` is newer than `own`. Both are split at every "." with nothing trimmed; the
// component counts must match; pairs are read left to right, the offered component first, and
// the first difference decides without reading later components. Fails with a short text when
// the counts differ or a component read is not a number.
std::expected<bool, std::string> is_newer_version(std::string_view offered, std::string_view own);

struct VersionCheck {
  std::string base_url;  // update_base_url: scheme and host, no trailing slash
  std::string own_version = std::string(APP_VERSION);
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// GET current_version_url(base_url), then is_newer_version(answer, own_version), the answer
// read by decode_body_text with the reply's content type. The reply's status is not looked at. Every failure is a text for the caller to drop.
std::expected<bool, std::string> check_for_update(const VersionCheck& check);

}  // namespace brightpass
