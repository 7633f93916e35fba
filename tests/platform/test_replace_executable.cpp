/*
 * Replaces files in a temporary folder of each test's own and judges the outcome from the file
 * system: the bytes, the permission bits and the folder's listing, where a leftover would show as
 * an extra name. One test runs a real program from the file while it is replaced; the others make
 * do with short texts. Failures are checked for their message and for what they leave behind.
 */
#include "platform/replace_executable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "child_process.hpp"
#include "stand_in_build.hpp"
#include "temp_dir.hpp"
#include "test_platform.hpp"

namespace brightpass {
namespace {

namespace fs = std::filesystem;

class ReplaceExecutable : public ::testing::Test {
 protected:

  // The stream is a temporary, closed at the end of its statement, so the mode is set on a
  // finished file. Setting it outright also keeps the process's umask from changing the bits a
  // test asks for.
  static void write(const fs::path& file, std::string_view bytes, unsigned mode) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (testing::POSIX_FILE_MODES) fs::permissions(file, fs::perms(mode));
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The mask covers 07777, not just 0777, so a set-user-id bit that survived would show.
  static unsigned mode_of(const fs::path& file) {
    return static_cast<unsigned>(fs::status(file).permissions() & fs::perms::mask);
  }
  // Sorted because a directory iterator gives no fixed order. Subfolders are listed by name but
  // not entered.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }

  testing::TempDir temp_dir_;
  // Refers to temp_dir_, so it must stay declared after it.
  const fs::path& dir_ = temp_dir_.path();
};

TEST_F(ReplaceExecutable, RunningProcessGoesOnWhileItsFileIsReplaced) {
  // A copy of a program, running from its file and waiting for input.
  const fs::path program = dir_ / testing::executable_name("program");
  fs::copy_file(testing::stand_in_build_program(), program);
  // Started before the replacement, so the file is in use when its turn comes.
  testing::ChildProcess child(program, {.arguments = {"--echo-input"}, .pipes = true});

  // Writing into a running program's file fails (ETXTBSY on Linux, a sharing violation on
  // Windows); the replacement must not do that.
  const std::string new_build = testing::stand_in_build("2.0.0");
  const auto replaced = replace_executable(program, new_build);
  ASSERT_TRUE(replaced) << replaced.error();

  // Sent only after the replacement, so the echo proves that the old process is still working.
  // Closing the input then lets it finish, before its output and exit status are collected.
  ASSERT_TRUE(child.write_input("still here\n"));
  child.close_input();
  EXPECT_EQ(child.read_output(), "still here\n");
  EXPECT_EQ(child.wait(), 0);

  EXPECT_EQ(read(program), new_build);
  EXPECT_EQ(testing::output_of(program), "2.0.0\n");
  // On Windows the old file lies aside while the old build runs; once it has ended, the next
  // replacement removes it.
  ASSERT_TRUE(replace_executable(program, new_build));
  EXPECT_EQ(names(), std::vector<std::string>{program.filename().string()});
}

TEST_F(ReplaceExecutable, KeepsThePermissionBitsButNotSetUserId) {
  if (!testing::POSIX_FILE_MODES) GTEST_SKIP() << "Windows files have no POSIX permission bits";
  write(dir_ / "a", "old", 0750);
  write(dir_ / "b", "old", 04755);
  ASSERT_TRUE(replace_executable(dir_ / "a", "new"));
  ASSERT_TRUE(replace_executable(dir_ / "b", "new"));
  EXPECT_EQ(mode_of(dir_ / "a"), 0750u);
  EXPECT_EQ(mode_of(dir_ / "b"), 0755u);
}

// A replacement that acted on the link's own path would leave a plain file there and "old" in
// real/program; the two checks rule out both.
TEST_F(ReplaceExecutable, ThroughASymbolicLinkTheFileItselfIsReplaced) {
  if (testing::ON_WINDOWS) {
    GTEST_SKIP() << "Linux only: there a link may lead to the installed executable; on Windows the "
                    "executable's path is the file itself, which is moved aside";
  }
  fs::create_directory(dir_ / "real");
  write(dir_ / "real" / "program", "old", 0755);
  fs::create_symlink(dir_ / "real" / "program", dir_ / "link");
  ASSERT_TRUE(replace_executable(dir_ / "link", "new"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(read(dir_ / "real" / "program"), "new");
}

TEST_F(ReplaceExecutable, FailureLeavesEverythingAsItWas) {
  const auto missing = replace_executable(dir_ / "missing", "new");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");

  fs::create_directory(dir_ / "directory");
  write(dir_ / "directory" / "inside", "kept", 0644);
  const auto directory = replace_executable(dir_ / "directory", "new");
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error(), "Is a directory");
  EXPECT_EQ(read(dir_ / "directory" / "inside"), "kept");
  // One listing serves both failures: neither a file called "missing" nor a half-made replacement
  // may remain.
  EXPECT_EQ(names(), std::vector<std::string>{"directory"});
}

}  // namespace
}  // namespace brightpass
