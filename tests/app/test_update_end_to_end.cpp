// The update from end to end, with the real app: a copy of the built executable in a temporary
// directory, its brightpass.ini pointing at a stand-in update service on 127.0.0.1, run
// offscreen with its question boxes answered Yes by the test builds' answering hook.
//
// Always checked: the offer is answered, the signed package is downloaded and verified, the
// copy is replaced by the new build, which runs, and no download file is left. When this build
// of the app contains the page's restart question, the test follows on: the restart question is
// answered, the app ends with status 0 and the new build records its start.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "auto_answer.hpp"
#include "functions/self_updater/update_installer.hpp"
#include "package_signing.hpp"
#include "update_test_files.hpp"

namespace brightpass {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::string_view NEWER = "9999.0.0";
// The page's restart question; its presence in the executable tells whether the restart is built.
constexpr std::string_view RESTART_QUESTION =
    "An update was installed. Would you like to restart the app to apply the changes?";

// The new build: records every start beside itself, with its first argument or "restarted".
std::string new_build() { return testing::stand_in_build(NEWER, true); }

// Polls until `done` holds or the deadline passes; the deadline only bounds a failing run.
bool eventually(const std::function<bool()>& done, std::chrono::seconds deadline) {
  const auto until = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The app as a child process with its question boxes answered Yes; killed if the test ends
// while it still runs.
testing::ChildOptions app_options(const fs::path& directory, const fs::path& log) {
  return {.directory = directory,
          .set = {{"QT_QPA_PLATFORM", BRIGHTPASS_TEST_QT_PLATFORM},
                  {std::string(testing::TEST_AUTO_ANSWER_VARIABLE), "yes"}},
          .output_file = log,
          .error_file = log};
}

TEST(UpdateEndToEnd, AcceptedOfferReplacesTheAppWithTheNewBuild) {
  testing::TempDir dir;
  const fs::path app = dir / testing::executable_name("brightpass");
  const fs::path download = dir / std::string(UPDATE_DOWNLOAD_FILE_NAME);
  const fs::path started = dir / "started";
  const fs::path log = dir / "app.log";
  fs::copy_file(BRIGHTPASS_APP, app);
  if (testing::POSIX_FILE_MODES) fs::permissions(app, fs::perms(0755));
  const bool restart_built = testing::read_file(app).find(RESTART_QUESTION) != std::string::npos;

  const auto keys = *release::make_update_key_pair();
  testing::UpdateService service;
  service.serve_version(std::string(NEWER));
  service.serve_package(*release::sign_update_package(new_build(), NEWER, keys.secret_key));
  testing::write_file(dir / "brightpass.ini", "update_base_url = " + service.base_url() +
                                                  "\nupdate_public_key = " + keys.public_key_base64 + "\n");

  testing::ChildProcess process(app, app_options(dir.path(), log));

  // Polled by size, which opens nothing: on Windows a file this test held open could not be
  // renamed by the app while it replaces itself.
  const auto new_size = new_build().size();
  const bool replaced = eventually(
      [&] {
        std::error_code ignored;
        return !process.running() || (fs::file_size(app, ignored) == new_size && !fs::exists(download));
      },
      90s);
  ASSERT_TRUE(replaced && testing::read_file(app) == new_build())
      << "the app was not replaced; app exit status " << process.exit_status().value_or(-1) << ", log:\n"
      << testing::read_file(log);
  EXPECT_NE(testing::read_file(log).find("answered Yes: Brightpass Update available"), std::string::npos)
      << testing::read_file(log);
  EXPECT_EQ(service.downloads, 1);
  EXPECT_FALSE(fs::exists(download));
  if (testing::POSIX_FILE_MODES) {
    EXPECT_EQ(testing::mode_of(app), 0755u);
  }

  // The installed file runs as the new build.
  EXPECT_EQ(testing::output_of(app, {"direct"}), std::string(NEWER) + "\n");
  EXPECT_NE(testing::read_file(started).find(std::string(NEWER) + " direct\n"), std::string::npos);

  if (!restart_built) {
    std::cout << "This build has no restart question yet: the restart is not followed.\n";
    return;
  }
  // "Update complete" reaches the page, which asks, starts the new build and closes the window.
  ASSERT_TRUE(eventually([&] { return !process.running(); }, 60s))
      << "the app did not end after the update; is its restart question answered through "
         "ask_question_box? log:\n"
      << testing::read_file(log);
  EXPECT_EQ(process.exit_status(), 0) << testing::read_file(log);
  EXPECT_NE(testing::read_file(log).find("answered Yes: Update complete"), std::string::npos)
      << testing::read_file(log);
  EXPECT_TRUE(eventually(
      [&] { return testing::read_file(started).find(std::string(NEWER) + " restarted\n") != std::string::npos; },
      30s))
      << testing::read_file(started);
}

}  // namespace
}  // namespace brightpass
