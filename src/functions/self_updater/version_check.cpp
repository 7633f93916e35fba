/*
 * Fetches the current version text and compares it with the app's own, number by number. The
 * comparison keeps "not newer" (false) apart from "cannot be compared" (an error text), and
 * callers rely on that difference.
 */
#include "functions/self_updater/version_check.hpp"

#include <vector>

#include "functions/self_updater/update_service.hpp"
#include "platform/decimal.hpp"
#include "platform/http.hpp"

namespace brightpass {

namespace {

// Always yields at least one part, and keeps empty ones: "1..2" gives "1", "" and "2", so a stray
// dot changes the count or fails as a number.
std::vector<std::string_view> split_at_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<std::int32_t> parse_version_component(std::string_view text) {
  return parse_signed_decimal<std::int32_t>(text);
}

std::expected<bool, std::string> is_newer_version(std::string_view offered, std::string_view own) {
  const auto theirs = split_at_dots(offered);
  const auto ours = split_at_dots(own);
  if (theirs.size() != ours.size()) return std::unexpected(std::string("Version numbers are not the same length"));
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const auto their_number = parse_version_component(theirs[i]);
    if (!their_number) return std::unexpected(std::string("Offered version component is not a number"));
    const auto our_number = parse_version_component(ours[i]);
    if (!our_number) return std::unexpected(std::string("Own version component is not a number"));
    // Compares numbers, not text: 1.10.0 is newer than 1.9.0 because 10 > 9, and the last
    // component is never parsed.
    if (*their_number != *our_number) return *their_number > *our_number;
  }
  return false;
}

std::expected<bool, std::string> check_for_update(const VersionCheck& check) {
  auto reply = http_request({.url = current_version_url(check.base_url),
                             .timeout = check.timeout,
                             .max_body_bytes = MAX_VERSION_BODY_BYTES});
  if (!reply) {
    // A failure while reading the body gets a fixed text; other failures pass on their own
    // message.
    if (reply.error().kind == HttpFailure::BodyRead) return std::unexpected(std::string("Failed to get latest version"));
    return std::unexpected(reply.error().message);
  }
  return is_newer_version(decode_body_text(reply->body, reply->content_type), check.own_version);
}

}  // namespace brightpass
