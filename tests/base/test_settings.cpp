#include "base/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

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
  EXPECT_EQ(s.update_base_url, "https://updates.example.com");
  EXPECT_EQ(s.autotask_secret, "a,b;c#d=e\"f");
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

  std::ofstream(dir / "brightpass.ini") << "autotask_user_name = api@example.com\n";
  EXPECT_EQ(load_settings(dir / "brightpass.ini").autotask_user_name, "api@example.com");
}

// A file is read through to its end, however many reads that takes, and from a folder with any
// name: on Windows a name outside the ANSI code page is reached only by its UTF-16 form.
TEST(Settings, LongFileInAFolderNamedOutsideAsciiIsReadWhole) {
  const testing::TempDir temp;
  const std::filesystem::path folder = temp / std::filesystem::path(u8"\u00c9cole \u03a3\u03c7\u03bf\u03bb\u03b5\u03af\u03bf \u5b66\u6821");
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "brightpass.ini", std::ios::binary)
      << "# " << std::string(20'000, '-') << "\n"
      << "support_website_url = https://support.example.com\n";
  EXPECT_EQ(load_settings(folder / "brightpass.ini").support_website_url, "https://support.example.com");
}

// The same file as Windows tools save it. Notepad's "Unicode" and Windows PowerShell's `>` write
// UTF-16 little-endian with a byte-order mark, "Unicode big endian" the other order.
enum class Encoding { Utf8, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

struct SavedAs {
  const char* name;
  Encoding encoding;
};

void PrintTo(const SavedAs& c, std::ostream* os) { *os << c.name; }

std::string saved_as(std::u16string_view text, Encoding encoding) {
  std::string bytes;
  if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8WithMark) {
    if (encoding == Encoding::Utf8WithMark) bytes = "\xEF\xBB\xBF";
    for (const char16_t unit : text) bytes += static_cast<char>(unit);  // saved as UTF-8 here: ASCII only
    return bytes;
  }
  const bool little = encoding == Encoding::Utf16LittleEndian;
  bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

class SettingsFileEncoding : public ::testing::TestWithParam<SavedAs> {};

TEST_P(SettingsFileEncoding, EverySettingIsReadWhateverTheFileIsSavedAs) {
  const testing::TempDir temp;
  const auto file = temp / "brightpass.ini";
  const std::u16string_view text =
      u"[General]\r\n"
      u"update_base_url = https://updates.example.com\r\n"
      u"update_public_key = 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\r\n"
      u"autotask_secret = \"Se;cr=et\"\r\n";
  std::ofstream(file, std::ios::binary) << saved_as(text, GetParam().encoding);

  const Settings s = load_settings(file);
  EXPECT_EQ(s.update_base_url, "https://updates.example.com");
  EXPECT_EQ(s.update_public_key, "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
  EXPECT_EQ(s.autotask_secret, "Se;cr=et");
}

INSTANTIATE_TEST_SUITE_P(Saved, SettingsFileEncoding,
                         ::testing::Values(SavedAs{"Utf8", Encoding::Utf8},
                                           SavedAs{"Utf8WithByteOrderMark", Encoding::Utf8WithMark},
                                           SavedAs{"Utf16LittleEndian", Encoding::Utf16LittleEndian},
                                           SavedAs{"Utf16BigEndian", Encoding::Utf16BigEndian}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside ASCII, a UTF-16 file's values arrive as UTF-8, a character beyond U+FFFF (a surrogate
// pair) included.
TEST(SettingsFileEncoding, Utf16ValuesArriveAsUtf8) {
  const Settings s = parse_settings(saved_as(u"support_email_address = h\u00e9lp\u20ac\U0001D11E@example.com\n",
                                             Encoding::Utf16LittleEndian));
  EXPECT_EQ(s.support_email_address, "h\xC3\xA9lp\xE2\x82\xAC\xF0\x9D\x84\x9E@example.com");
}

}  // namespace
}  // namespace brightpass
