/*
 * Checks how settings text becomes a Settings value: known keys fill their fields, and whatever is
 * absent, empty or unreadable leaves them unset. Parsing is tested on strings, loading on files in
 * a temporary directory.
 */
#include "main/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.hpp"

namespace brightpass {
namespace {

TEST(Settings, ReadsFlatKeysAndKeepsPunctuationInValues) {
  const Settings s = parse_settings(
      "# installation settings\n"
      "[General]\n"
      "update_base_url = https://updates.example.com\r\n"
      "autotask_secret = a,b;c#d=e\"f\n"
      "support_email_address=\"  help@example.com \"\n"
      "; a comment\n"
      "unknown_key = ignored\n"
      "support_website_url =\n"
      "no equals sign here\n");
  // The carriage return of the CRLF line ending is not part of the value.
  EXPECT_EQ(s.update_base_url, "https://updates.example.com");
  EXPECT_EQ(s.autotask_secret, "a,b;c#d=e\"f");
  // Enclosing quotes are removed but the spaces inside them stay, while the lone quote in the
  // secret above is kept.
  EXPECT_EQ(s.support_email_address, "  help@example.com ");
  EXPECT_EQ(s.support_website_url, std::nullopt);
  EXPECT_EQ(s.autotask_base_url, std::nullopt);
}

TEST(Settings, ByteOrderMarkBeforeTheFirstKeyIsPassedOver) {
  const Settings s = parse_settings("\xEF\xBB\xBFupdate_base_url = https://updates.example.com\n");
  EXPECT_EQ(s.update_base_url, "https://updates.example.com");
}

TEST(Settings, MissingOrUnreadableFileLeavesEverySettingUnset) {
  const testing::TempDir temp;
  const auto& dir = temp.path();
  EXPECT_EQ(load_settings(dir / "absent.ini"), Settings{});
  EXPECT_EQ(load_settings(dir), Settings{});  // a directory where the file should be

  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // loaded.
  std::ofstream(dir / "brightpass.ini") << "autotask_user_name = api@example.com\n";
  EXPECT_EQ(load_settings(dir / "brightpass.ini").autotask_user_name, "api@example.com");
}

}  // namespace
}  // namespace brightpass
