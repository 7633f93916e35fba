// The process's end waits for a held step, the executable's swap in an update above all: a real
// process (process_end_driver) ends while one of its workers stands in the middle of the step.
#include "platform/process_end.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "stand_in_build.hpp"
#include "temp_dir.hpp"
#include "test_platform.hpp"

namespace brightpass {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Ended {
  int exit_status;
  std::string out;
};

Ended run_driver(const fs::path& dir, const std::vector<std::string>& arguments) {
  const fs::path out = dir / "driver.out";
  testing::ChildProcess driver(PROCESS_END_DRIVER, {.arguments = arguments, .output_file = out, .error_file = out});
  const int status = driver.wait();
  return {status, read_file(out)};
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How the GUI thread ends the process: the window closed, or a fault of its own.
struct Ending {
  const char* name;
  int exit_status;
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class ProcessEnd : public ::testing::TestWithParam<Ending> {};

INSTANTIATE_TEST_SUITE_P(Endings, ProcessEnd, ::testing::Values(Ending{"close", 0}, Ending{"fault", 101}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ProcessEnd, WaitsForAHeldStepToFinish) {
  const testing::TempDir dir;
  const fs::path finished = dir / "finished";

  const Ended ended = run_driver(dir.path(), {GetParam().name, "hold", finished.string()});

  EXPECT_EQ(ended.exit_status, GetParam().exit_status) << ended.out;
  EXPECT_THAT(ended.out, HasSubstr("holding"));
  EXPECT_EQ(read_file(finished), "finished\n");
}

// The window closes, or the GUI thread faults, while the update stands between its two moves,
// where on Windows no file is at the executable's path: the swap is finished before the process
// ends.
TEST_P(ProcessEnd, EndingBetweenTheMovesOfAnUpdateLeavesTheNewExecutable) {
  if (!testing::ON_WINDOWS) {
    GTEST_SKIP() << "Windows only: elsewhere the swap is one rename, which the process's end cannot "
                    "cut in half";
  }
  const testing::TempDir dir;
  const fs::path app_dir = dir / "app";
  fs::create_directory(app_dir);
  const fs::path executable = app_dir / testing::executable_name("brightpass");
  fs::copy_file(testing::stand_in_build_program(), executable);
  const fs::path new_build = dir / "new_build";
  const std::string new_bytes = testing::stand_in_build("2.0.0");
  std::ofstream(new_build, std::ios::binary) << new_bytes;

  const Ended ended = run_driver(dir.path(), {GetParam().name, "swap", executable.string(), new_build.string()});

  EXPECT_EQ(ended.exit_status, GetParam().exit_status) << ended.out;
  EXPECT_THAT(ended.out, HasSubstr("between moves"));
  ASSERT_TRUE(fs::exists(executable)) << "left: " << ::testing::PrintToString(names_in(app_dir));
  EXPECT_EQ(read_file(executable), new_bytes);
  EXPECT_EQ(testing::output_of(executable), "2.0.0\n");
  EXPECT_EQ(names_in(app_dir), std::vector<std::string>{executable.filename().string()});
}

}  // namespace
}  // namespace brightpass
