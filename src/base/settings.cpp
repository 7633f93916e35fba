#include "base/settings.hpp"

#include "platform/ascii.hpp"
#include "platform/file_bytes.hpp"
#include "platform/text_decoding.hpp"

namespace brightpass {

namespace {

std::optional<std::string>* field(Settings& settings, std::string_view key) {
  if (key == "update_base_url") return &settings.update_base_url;
  if (key == "update_public_key") return &settings.update_public_key;
  if (key == "support_website_url") return &settings.support_website_url;
  if (key == "support_email_address") return &settings.support_email_address;
  if (key == "autotask_base_url") return &settings.autotask_base_url;
  if (key == "autotask_user_name") return &settings.autotask_user_name;
  if (key == "autotask_secret") return &settings.autotask_secret;
  if (key == "autotask_integration_code") return &settings.autotask_integration_code;
  return nullptr;
}

}  // namespace

Settings parse_settings(std::string_view bytes) {
  Settings settings;
  // Notepad's "Unicode" and Windows PowerShell's `>` save UTF-16; read as bytes, every key of
  // such a file would be missed and every feature silently off.
  const std::string decoded = decode_file_text(bytes);
  std::string_view text = decoded;
  // Windows editors may start a UTF-8 file with a byte-order mark; it is not part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) continue;
    if (auto* target = field(settings, trim(line.substr(0, equals)))) *target = std::string(value);
  }
  return settings;
}

Settings load_settings(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = read_file_bytes(file);
  if (!bytes) return {};
  return parse_settings(*bytes);
}

}  // namespace brightpass
