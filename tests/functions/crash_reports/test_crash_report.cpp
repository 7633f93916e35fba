/*
 * Checks how the text of a crash report is put together and kept within its limit. report_text
 * joins the application version, a file, a line number and a trace, and the result is held to 5999
 * bytes without splitting a UTF-8 character. The smaller helpers are called directly: the cut on
 * raw bytes, the reading of the stack-trace switch and the naming of a source file from the
 * project's root. The tests change no shared state, so they can run in any order.
 */
#include "functions/crash_reports/crash_report.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>

#include "base/app_version.hpp"

namespace brightpass {
namespace {

const std::string VERSION(APP_VERSION);

TEST(CrashReport, TextNamesVersionFileLineThenTheTrace) {
  EXPECT_EQ(report_text("/build/src/functions/leonardo/upload.cpp", 175, DISABLED_BACKTRACE),
            "A panic has occurred in application version " + VERSION +
                ". File /build/src/functions/leonardo/upload.cpp line no. 175\ndisabled backtrace");
  // The trace goes in exactly as given, with its leading space and final newline, and no extra
  // line end is added. Backslashes in the path and a line number of 0 pass through unchanged.
  EXPECT_EQ(report_text("C:\\src\\main.cpp", 0, " 0# main at main.cpp:3\n"),
            "A panic has occurred in application version " + VERSION + ". File C:\\src\\main.cpp line no. 0\n"
                " 0# main at main.cpp:3\n");
}

// A report of `total` bytes: ASCII, with `character` starting at byte `at`.
struct CutCase {
  const char* name;
  std::size_t total;
  std::string character;
  std::size_t at;
  // Bytes expected to remain. A two-byte character at 5998 fills bytes 5998 and 5999; the limit
  // would keep just its first byte, so the whole character goes and 5998 remain.
  std::size_t kept;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CrashReportCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CrashReportCut, KeepsAtMost5999BytesAndWholeCharacters) {
  const CutCase& c = GetParam();
  const std::size_t head = report_text("f.cpp", 1, "").size();
  // The fixed text counts towards the total, so the padding is shorter by its length. A case's at
  // must not be less than head, or the unsigned subtraction wraps to a huge count.
  std::string trace(c.at - head, 'a');
  trace += c.character;
  trace += std::string(c.total - c.at - c.character.size(), 'b');
  const std::string whole = report_text("f.cpp", 1, "") + trace;
  ASSERT_EQ(whole.size(), c.total);

  const std::string report = report_text("f.cpp", 1, trace);
  EXPECT_EQ(report.size(), c.kept);
  EXPECT_EQ(report, whole.substr(0, c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, CrashReportCut,
    ::testing::Values(CutCase{"exactly_5999_stays_whole", 5999, "a", 5998, 5999},
                      CutCase{"6000_loses_its_last_byte", 6000, "a", 5998, 5999},
                      CutCase{"two_byte_character_ending_at_the_limit_stays", 5999, "\xC3\xA9", 5997, 5999},
                      CutCase{"two_byte_character_across_the_limit_goes", 6000, "\xC3\xA9", 5998, 5998},
                      CutCase{"three_byte_character_across_the_limit_goes", 6000, "\xE2\x82\xAC", 5997, 5997},
                      CutCase{"four_byte_character_before_the_limit_stays", 6000, "\xF0\x9F\x98\x80", 5995, 5999},
                      CutCase{"four_byte_character_across_the_limit_goes", 6001, "\xF0\x9F\x98\x80", 5996, 5996},
                      CutCase{"four_byte_character_with_one_byte_over_goes", 6010, "\xF0\x9F\x98\x80", 5998, 5998}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrashReport, CutOfBytesThatAreNotUtf8StillKeepsTheLimit) {
  // Bytes 10 to 19 all look like UTF-8 continuation bytes. Stepping back over the whole run would
  // leave 10 bytes, but 15 are expected: the search for a character's start has to give up and cut
  // at the limit.
  const std::string bad = std::string(10, 'a') + std::string(10, '\x80');
  EXPECT_EQ(cut_at_character_boundary(bad, 15), bad.substr(0, 15));
  EXPECT_EQ(cut_at_character_boundary("abc", 3), "abc");
}

TEST(CrashReport, OnlyTheValueOneSwitchesStackTracesOn) {
  EXPECT_TRUE(backtrace_requested("1"));
  for (const char* off : {static_cast<const char*>(nullptr), "", "0", "true", "11", " 1"}) {
    EXPECT_FALSE(backtrace_requested(off)) << (off ? off : "(unset)");
  }
}

// Reports must not name the folders of the machine that built the app, and must read the same
// from every build.
TEST(CrashReport, SourceFileIsNamedFromTheProjectRoot) {
  const std::string recorded = std::source_location::current().file_name();
  // Just the file name is taken from the recorded path, since the folders in it depend on how the
  // compiler was given the file.
  const std::string expected = "tests/functions/crash_reports/" + std::filesystem::path(recorded).filename().string();
  EXPECT_EQ(path_in_project(recorded), expected);
}

TEST(CrashReport, SourceFileOutsideTheProjectKeepsItsRecordedPath) {
  EXPECT_EQ(path_in_project("/usr/include/c++/12/bits/stl_vector.h"), "/usr/include/c++/12/bits/stl_vector.h");
  EXPECT_EQ(path_in_project("stl_vector.h"), "stl_vector.h");
}

}  // namespace
}  // namespace brightpass
