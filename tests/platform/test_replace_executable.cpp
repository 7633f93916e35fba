#include "platform/replace_executable.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>
#include "temp_dir.hpp"

extern char** environ;

namespace brightpass {
namespace {

namespace fs = std::filesystem;

class ReplaceExecutable : public ::testing::Test {
 protected:

  static void write(const fs::path& file, std::string_view bytes, unsigned mode) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(file.c_str(), mode);
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static unsigned mode_of(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }

  testing::TempDir temp_dir_;
  const fs::path& dir_ = temp_dir_.path();
};

TEST_F(ReplaceExecutable, RunningProcessGoesOnWhileItsFileIsReplaced) {
  // A copy of cat, running from its file and waiting for input.
  const fs::path program = dir_ / "program";
  fs::copy_file("/bin/cat", program);
  ::chmod(program.c_str(), 0755);
  int to_child[2], from_child[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(from_child), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);

  // Writing into a running program's file fails (ETXTBSY); the replacement must not do that.
  const auto replaced = replace_executable(program, "#!/bin/sh\necho new build\n");
  ASSERT_TRUE(replaced) << replaced.error();

  ASSERT_EQ(::write(to_child[1], "still here\n", 11), 11);
  ::close(to_child[1]);
  std::string echoed;
  char buffer[64];
  for (ssize_t n; (n = ::read(from_child[0], buffer, sizeof buffer)) > 0;) echoed.append(buffer, static_cast<std::size_t>(n));
  ::close(from_child[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(echoed, "still here\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(read(program), "#!/bin/sh\necho new build\n");
  EXPECT_EQ(names(), std::vector<std::string>{"program"});
}

TEST_F(ReplaceExecutable, KeepsThePermissionBitsButNotSetUserId) {
  write(dir_ / "a", "old", 0750);
  write(dir_ / "b", "old", 04755);
  ASSERT_TRUE(replace_executable(dir_ / "a", "new"));
  ASSERT_TRUE(replace_executable(dir_ / "b", "new"));
  EXPECT_EQ(mode_of(dir_ / "a"), 0750u);
  EXPECT_EQ(mode_of(dir_ / "b"), 0755u);
}

TEST_F(ReplaceExecutable, ThroughASymbolicLinkTheFileItselfIsReplaced) {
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
  EXPECT_EQ(names(), std::vector<std::string>{"directory"});
}

}  // namespace
}  // namespace brightpass
