// The installation's settings, read once at start-up from brightpass.ini: beside the executable,
// or the system's file in a packaged build (see app/installation.hpp).
// A missing setting turns its feature off quietly. Secrets (autotask_secret) never appear in
// any output.
// Threads: loaded on the GUI thread before other threads start; read-only afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

struct Settings {
  std::optional<std::string> update_base_url;
  std::optional<std::string> update_public_key;
  std::optional<std::string> support_website_url;
  std::optional<std::string> support_email_address;
  std::optional<std::string> autotask_base_url;
  std::optional<std::string> autotask_user_name;
  std::optional<std::string> autotask_secret;
  std::optional<std::string> autotask_integration_code;

  bool operator==(const Settings&) const = default;
};

inline constexpr std::string_view SETTINGS_FILE_NAME = "brightpass.ini";

// The file's bytes are UTF-8 (a leading byte-order mark is passed over), or UTF-16 of either
// byte order when they start with its byte-order mark, as Windows tools save "Unicode" text.
// Flat `key = value` lines; blank lines, `#` and `;` comment lines and `[section]` lines are
// passed over; a value may be put in double quotes to keep surrounding spaces. Empty values and
// unknown keys are ignored. Values are taken literally: a secret may hold commas, semicolons and
// any other punctuation.
Settings parse_settings(std::string_view bytes);

// Every setting unset when the file is missing or unreadable.
Settings load_settings(const std::filesystem::path& file);

}  // namespace brightpass
