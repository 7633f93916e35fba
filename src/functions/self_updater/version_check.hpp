// The start-up version check: asks the update service for the current version and compares it
// with the app's own. The comparison and the body decoding are plain functions of their inputs.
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

#include "main/app_version.hpp"

namespace brightpass {

inline constexpr std::string_view CURRENT_VERSION_PATH = "/brightpassapp/currentversion";

// A version answer is a few bytes; anything larger is not one.
inline constexpr std::size_t MAX_VERSION_BODY_BYTES = 64 * 1024;

// One version component: an optional "+" or "-", then one or more ASCII digits, nothing else,
// within the range of a signed 32-bit integer. Leading zeros do not count.
std::optional<std::int32_t> parse_version_component(std::string_view text);

// Whether `offered` is newer than `own`. Both are split at every "." with nothing trimmed; the
// component counts must match; pairs are read left to right, the offered component first, and
// the first difference decides without reading later components. Fails with a short text when
// the counts differ or a component read is not a number.
std::expected<bool, std::string> is_newer_version(std::string_view offered, std::string_view own);

// The reply body as UTF-8 text: decoded from the charset that the content type names (UTF-8,
// ISO-8859-1/Latin-1, US-ASCII, UTF-16), UTF-8 when it names none or one not known here. A
// byte-order mark is not part of the text; bytes that do not decode become U+FFFD.
std::string decode_body_text(std::string_view body, std::string_view content_type);

struct VersionCheck {
  std::string base_url;  // update_base_url: scheme and host, no trailing slash
  std::string own_version = std::string(APP_VERSION);
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// GET base_url + CURRENT_VERSION_PATH, then is_newer_version(answer, own_version). The reply's
// status is not looked at. Every failure is a text for the caller to drop.
std::expected<bool, std::string> check_for_update(const VersionCheck& check);

}  // namespace brightpass
