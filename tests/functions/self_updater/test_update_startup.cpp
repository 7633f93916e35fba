#include "functions/self_updater/update_startup.hpp"

#include <gtest/gtest.h>

#include "base/app_version.hpp"
#include "package_signing.hpp"
#include "update_test_files.hpp"
#include "worker_news_printing.hpp"

namespace brightpass {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Newer than the app's own version, whatever that is today.
constexpr std::string_view NEWER = "9999.0.0";

// Start-up against a stand-in service, with a copy of "the executable" in a temporary directory
// and the offer answered by the test.
class StartupUpdate : public ::testing::Test {
 protected:
  StartupUpdate() {
    keys = *release::make_update_key_pair();
    testing::write_file(executable, testing::build_printing(APP_VERSION), 0755);
    previous_directory = fs::current_path();
    fs::current_path(dir.path());
    service.serve_version(std::string(NEWER));
    service.serve_package(*release::sign_update_package(testing::build_printing(NEWER), NEWER, keys.secret_key));
    settings.update_base_url = service.base_url();
    settings.update_public_key = keys.public_key_base64;
  }
  ~StartupUpdate() override { fs::current_path(previous_directory); }

  bool run(bool answer) {
    return run_startup_update(settings, executable, sender, [&] {
      ++offers;
      return answer;
    });
  }

  testing::TempDir dir;
  fs::path executable = dir / testing::executable_name("brightpass");
  fs::path previous_directory;
  release::UpdateKeyPair keys;
  testing::UpdateService service;
  Settings settings;
  std::pair<StatusSender, StatusReceiver> channel = make_status_channel();
  StatusSender& sender = channel.first;
  StatusReceiver& receiver = channel.second;
  int offers = 0;
};

TEST_F(StartupUpdate, AcceptedOfferInstallsOnItsOwnThreadAndReportsThroughTheChannel) {
  EXPECT_TRUE(run(true));
  EXPECT_EQ(offers, 1);
  // Blocks until the installer thread has sent it.
  EXPECT_EQ(receiver.receive(), WorkerNews{UpdateInstalled{"Update complete"}});
  EXPECT_EQ(testing::output_of(executable), std::string(NEWER) + "\n");
  EXPECT_FALSE(fs::exists(dir / "brightpass_desktop_app.update"));
  EXPECT_EQ(service.downloads, 1);
}

TEST_F(StartupUpdate, RefusedOfferDownloadsNothing) {
  EXPECT_FALSE(run(false));
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(service.downloads, 0);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST_F(StartupUpdate, NoNewerVersionOffersNothing) {
  service.serve_version(std::string(APP_VERSION));
  EXPECT_FALSE(run(true));
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(service.downloads, 0);
}

TEST_F(StartupUpdate, FailedCheckIsDroppedQuietly) {
  settings.update_base_url = "http://127.0.0.1:" + std::to_string(testing::refused_port());
  EXPECT_FALSE(run(true));
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);

  testing::SilentServer silent;
  settings.update_base_url = silent.base_url();
  EXPECT_FALSE(run_startup_update(settings, executable, sender, [] { return true; }, 200ms));
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

TEST_F(StartupUpdate, WithoutAServiceAddressNothingIsAsked) {
  settings.update_base_url.reset();
  EXPECT_FALSE(run(true));
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(service.downloads, 0);
}

// Without a key no download could ever be installed: the feature is off, as for any other
// missing setting, instead of offering an update that can only fail.
TEST_F(StartupUpdate, WithoutAKeyNothingIsAskedOrOffered) {
  settings.update_public_key.reset();
  EXPECT_FALSE(run(true));
  EXPECT_EQ(service.version_requests, 0);
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(service.downloads, 0);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

// A key that is there but damaged (a copy-and-paste slip, the wrong file's line) can verify no
// package either: found before the offer, not after the user has waited for a whole download.
struct DamagedKey {
  const char* name;
  std::string key;
};

void PrintTo(const DamagedKey& c, std::ostream* os) { *os << c.name; }

class StartupUpdateDamagedKey : public StartupUpdate, public ::testing::WithParamInterface<DamagedKey> {};

TEST_P(StartupUpdateDamagedKey, NothingIsAskedOrOffered) {
  settings.update_public_key = GetParam().key;
  EXPECT_FALSE(run(true));
  EXPECT_EQ(service.version_requests, 0);
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(service.downloads, 0);
  EXPECT_EQ(receiver.try_receive(), std::nullopt);
}

// A good key's text, to damage: 43 digits and "=", the last digit's two unused bits zero.
const std::string GOOD_KEY = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

INSTANTIATE_TEST_SUITE_P(
    Keys, StartupUpdateDamagedKey,
    ::testing::Values(DamagedKey{"Empty", ""},
                      DamagedKey{"NotBase64", "not a key"},
                      DamagedKey{"LastCharacterCut", GOOD_KEY.substr(0, 43)},
                      DamagedKey{"FirstCharacterCut", GOOD_KEY.substr(1)},
                      DamagedKey{"ExtraDigit", "A" + GOOD_KEY},
                      DamagedKey{"SpaceInside", GOOD_KEY.substr(0, 20) + " " + GOOD_KEY.substr(21)},
                      DamagedKey{"UrlSafeAlphabet", "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo="},
                      DamagedKey{"UnusedBitsSet", "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURp="},
                      DamagedKey{"SixtyFourBytes", std::string(86, 'A') + "=="},
                      DamagedKey{"NonAscii", "\xC3\xA9" + GOOD_KEY.substr(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupUpdate, WithBothSettingsTheServiceIsAsked) {
  EXPECT_FALSE(run(false));
  EXPECT_EQ(service.version_requests, 1);
  EXPECT_EQ(offers, 1);
}

// Only the key's form is checked before the offer; whether it is the maker's key shows in the
// package's signature.
TEST_F(StartupUpdate, AnyKeyOfTheRightFormIsOffered) {
  settings.update_public_key = GOOD_KEY;
  EXPECT_FALSE(run(false));
  EXPECT_EQ(service.version_requests, 1);
  EXPECT_EQ(offers, 1);
}

}  // namespace
}  // namespace brightpass
