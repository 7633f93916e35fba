// Windows' error texts reach the user as UTF-8 in the user's language, wherever the app passes
// one on: the download file, the executable's replacement, a serial port, a std::error_code.
// CTest runs this program with LC_ALL=de_DE.UTF-8, from which wine takes the user's language, so
// under wine the texts hold letters beyond ASCII ("Ung\u00fcltiger Name") that the ANSI code page
// (1252) would give as other bytes than UTF-8.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

#include "platform/download_file.hpp"
#include "platform/error_code_text.hpp"
#include "platform/libserialport_ports.hpp"
#include "platform/replace_executable.hpp"
#include "temp_dir.hpp"
#include "test_platform.hpp"
#include "utf8_check.hpp"

#ifdef _WIN32
#include "platform/utf16_windows.hpp"
#endif

namespace brightpass {
namespace {

#ifdef _WIN32
// What Windows says for `code` in the user's language, read as wide text and converted, without
// the line break and full stop at its end.
std::string expected_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) text.pop_back();
  return utf8_from_utf16(text);
}
#else
// Never called: every case is skipped before.
std::string expected_text(unsigned) { return {}; }
#endif

bool is_ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A failure that the system reports with a known error code, and where the app passes its text on.
struct Failure {
  const char* name;
  unsigned code;  // the Windows error code the case meets
  std::function<std::string(const std::filesystem::path& dir)> text;
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class WindowsErrorText : public ::testing::TestWithParam<Failure> {};

TEST_P(WindowsErrorText, IsTheSystemsTextInUtf8) {
  if (!testing::ON_WINDOWS) {
    GTEST_SKIP() << "Windows only: other systems' texts come from the C library in UTF-8 and are "
                    "passed on as they are";
  }
  const std::string expected = expected_text(GetParam().code);
  if (is_ascii(expected)) {
    GTEST_SKIP() << "this system's text for error " << GetParam().code << " is ASCII (\"" << expected
                 << "\"); the case needs a language with other letters (under wine: LC_ALL=de_DE.UTF-8)";
  }
  const testing::TempDir dir;

  const std::string text = GetParam().text(dir.path());

  EXPECT_TRUE(testing::is_valid_utf8(text)) << text;
  EXPECT_EQ(text, expected);
}

constexpr unsigned INVALID_NAME = 123;  // ERROR_INVALID_NAME: "Ungültiger Name"
// A name no Windows file can have: "?" is a wildcard.
constexpr const char* INVALID_FILE_NAME = "what?";

INSTANTIATE_TEST_SUITE_P(
    Callers, WindowsErrorText,
    ::testing::Values(
        Failure{"DownloadFile", INVALID_NAME,
                [](const std::filesystem::path& dir) {
                  auto file = DownloadFile::create(dir / INVALID_FILE_NAME);
                  return file ? std::string("created") : file.error();
                }},
        Failure{"ReplaceExecutable", INVALID_NAME,
                [](const std::filesystem::path& dir) {
                  auto replaced = replace_executable(dir / INVALID_FILE_NAME, "new");
                  return replaced ? std::string("replaced") : replaced.error();
                }},
        Failure{"SerialPort", INVALID_NAME,
                [](const std::filesystem::path&) {
                  auto opened = LibserialportOpener().open(INVALID_FILE_NAME);
                  return opened ? std::string("opened") : opened.error();
                }},
        Failure{"SystemErrorCode", INVALID_NAME,
                [](const std::filesystem::path&) {
                  return error_code_text(std::error_code(static_cast<int>(INVALID_NAME), std::system_category()));
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Errors of other kinds keep the standard library's text.
TEST(ErrorCodeText, OtherCategoriesKeepTheirText) {
  const auto error = std::make_error_code(std::errc::no_such_file_or_directory);
  EXPECT_EQ(error_code_text(error), error.message());
}

}  // namespace
}  // namespace brightpass
