#include "functions/self_updater/update_installer.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#endif

#include <atomic>
#include <functional>

#include "package_signing.hpp"
#include "program_headers.hpp"
#include "update_test_files.hpp"
#include "worker_news_printing.hpp"

namespace brightpass {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::write_file;

const std::string OLD_BUILD = testing::build_printing("1.4.5");
const std::string NEW_BUILD = testing::build_printing("1.4.6");

const WorkerNews INSTALLED = UpdateInstalled{"Update complete"};
// A failed installation tells of itself as a plain status note.
WorkerNews failed(std::string text) { return StatusNote{std::move(text)}; }

// A copy of "the running executable" in a temporary directory, an update service on 127.0.0.1,
// and the working directory in which the download lands.
class Installation : public ::testing::Test {
 public:
  Installation() {
    keys = *release::make_update_key_pair();
    write_file(executable, OLD_BUILD, 0755);
    fs::create_directories(work);
    previous_directory = fs::current_path();
    fs::current_path(work);
    service.serve_package(signed_package(NEW_BUILD, "1.4.6"));
    installation = {.base_url = service.base_url(),
                    .executable = executable,
                    .public_key = keys.public_key_base64,
                    .own_version = "1.4.5"};
  }
  ~Installation() override { fs::current_path(previous_directory); }

  std::string signed_package(std::string_view build, std::string_view version) const {
    return *release::sign_update_package(build, version, keys.secret_key);
  }

  testing::TempDir dir;
  fs::path executable = dir / "bin" / testing::executable_name("brightpass");
  fs::path work = dir / "work";
  fs::path download = work / "brightpass_desktop_app.update";
  fs::path previous_directory;
  release::UpdateKeyPair keys;
  testing::UpdateService service;
  UpdateInstallation installation;
};

TEST_F(Installation, GoodPackageReplacesTheExecutableAndLeavesNoDownload) {
  EXPECT_EQ(run_update_installation(installation), INSTALLED);

  EXPECT_FALSE(fs::exists(download));
  EXPECT_EQ(read_file(executable), NEW_BUILD);
  if (testing::POSIX_FILE_MODES) {
    EXPECT_EQ(testing::mode_of(executable), 0755u);
  }
  EXPECT_EQ(testing::output_of(executable), "1.4.6\n");
  // Nothing else left beside the executable.
  EXPECT_EQ(std::distance(fs::directory_iterator(executable.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(Installation, SendsExactlyOneStatusTextAndDropsItsSender) {
  auto [sender, receiver] = make_status_channel();
  install_update(installation, std::move(sender));
  EXPECT_EQ(receiver.try_receive(), INSTALLED);
  EXPECT_EQ(receiver.receive(), std::nullopt);  // every sender is gone: the channel is closed
}

// What becomes of the download file in a failed installation.
enum class Download { Absent, InTheWay, Empty, HoldsTheBody };

struct Failure {
  const char* name;
  std::function<void(Installation&)> arrange;  // what goes wrong
  std::string expected_text;
  Download download;
  const char* not_on_windows = nullptr;  // why the case cannot be made there
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class InstallationFailure : public Installation, public ::testing::WithParamInterface<Failure> {};

TEST_P(InstallationFailure, ReportsOneTextAndKeepsTheOldExecutable) {
  const Failure& failure = GetParam();
  if (testing::ON_WINDOWS && failure.not_on_windows) GTEST_SKIP() << failure.not_on_windows;
  failure.arrange(*this);
  EXPECT_EQ(run_update_installation(installation), failed(failure.expected_text));

  EXPECT_EQ(read_file(executable), OLD_BUILD);
  EXPECT_EQ(testing::output_of(executable), "1.4.5\n");
  switch (failure.download) {
    case Download::Absent:
      EXPECT_FALSE(fs::exists(download));
      break;
    case Download::InTheWay:  // something else stands there and is left alone
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(download)));
      break;
    case Download::Empty:
      EXPECT_EQ(fs::file_size(download), 0u);
      break;
    case Download::HoldsTheBody:
      EXPECT_EQ(read_file(download), service.package());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallationFailure,
    ::testing::Values(
        Failure{"ErrorStatus", [](Installation& t) { t.service.serve_package("Not Found", 404); },
                "Failed to download update: HTTP status 404", Download::Absent},
        Failure{"DownloadFileCannotBeCreated",
                [](Installation& t) { fs::create_directory(t.download); },
                "Failed to download update: Is a directory", Download::InTheWay},
        Failure{"EndlessBody",
                [](Installation& t) {
                  t.service.serve_endless_package();
                  t.installation.max_download_bytes = 1024 * 1024;
                },
                "Failed to download update: Failed to get bytes", Download::Empty},
        // A device is never written to, however willing: only a regular file is a download.
        Failure{"DownloadNameIsADevice", [](Installation& t) { t.installation.download_file = "/dev/full"; },
                "Failed to download update: Not a regular file", Download::Absent, "/dev/full is a Linux device"},
        Failure{"TruncatedPackage",
                [](Installation& t) {
                  const std::string package = t.signed_package(NEW_BUILD, "1.4.6");
                  t.service.serve_package(package.substr(0, package.size() - 10));
                },
                "Failed to update app: The download is not an update package", Download::HoldsTheBody},
        Failure{"UnsignedExecutable", [](Installation& t) { t.service.serve_package(NEW_BUILD); },
                "Failed to update app: The download is not an update package", Download::HoldsTheBody},
        Failure{"ChangedAfterSigning",
                [](Installation& t) {
                  std::string package = t.signed_package(NEW_BUILD, "1.4.6");
                  package[15] = 'X';
                  t.service.serve_package(package);
                },
                "Failed to update app: The update's signature is not valid", Download::HoldsTheBody},
        Failure{"SignedWithAnotherKey",
                [](Installation& t) { t.installation.public_key = release::make_update_key_pair()->public_key_base64; },
                "Failed to update app: The update's signature is not valid", Download::HoldsTheBody},
        Failure{"NoKeyConfigured", [](Installation& t) { t.installation.public_key.reset(); },
                "Failed to update app: No update key is configured", Download::HoldsTheBody},
        Failure{"MalformedKey", [](Installation& t) { t.installation.public_key = "abc"; },
                "Failed to update app: The update key is not valid", Download::HoldsTheBody},
        Failure{"OlderSignedBuild",
                [](Installation& t) { t.service.serve_package(t.signed_package(OLD_BUILD, "1.4.4")); },
                "Failed to update app: The update is not newer than this version", Download::HoldsTheBody},
        Failure{"SameSignedVersion",
                [](Installation& t) { t.service.serve_package(t.signed_package(OLD_BUILD, "1.4.5")); },
                "Failed to update app: The update is not newer than this version", Download::HoldsTheBody},
        // Signed with the right key and newer, but a program that this system cannot run: the
        // installation would no longer start.
        Failure{"ProgramForTheOtherSystem",
                [](Installation& t) {
                  t.service.serve_package(t.signed_package(testing::program_of_the_other_system(), "1.4.6"));
                },
                "Failed to update app: The update's program is not for this computer", Download::HoldsTheBody},
        Failure{"SignedBytesThatAreNoProgram",
                [](Installation& t) { t.service.serve_package(t.signed_package("new build", "1.4.6")); },
                "Failed to update app: The update's program is not for this computer", Download::HoldsTheBody},
        Failure{"SystemForWhichNoUpdateIsMade", [](Installation& t) { t.installation.own_format.reset(); },
                "Failed to update app: The update's program is not for this computer", Download::HoldsTheBody},
        Failure{"ExecutablePathUnknown",
                [](Installation& t) { t.installation.executable = std::unexpected(std::string("no /proc")); },
                "Failed to update app: Failed to update app: no /proc", Download::HoldsTheBody},
        Failure{"ExecutableCannotBeReplaced",
                [](Installation& t) {
                  // A directory where the executable should be: the rename over it fails.
                  t.installation.executable = t.dir / "bin" / "in-the-way";
                  write_file(t.dir / "bin" / "in-the-way" / "file", "x");
                },
                "Failed to update app: Failed to update app: Is a directory", Download::HoldsTheBody}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Installation, FailedReplacementLeavesNoTemporaryFile) {
  installation.executable = dir / "bin" / "in-the-way";
  write_file(dir / "bin" / "in-the-way" / "file", "x");
  EXPECT_NE(run_update_installation(installation), INSTALLED);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir / "bin")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{executable.filename().string(), "in-the-way"}));
}

TEST_F(Installation, DownloadIsNeverWrittenThroughASymbolicLink) {
  write_file(dir / "victim", "a file of the user's");
  std::error_code no_link;
  fs::create_symlink(dir / "victim", download, no_link);
  // Windows lets only administrators and developer mode make links, and wine none at all.
  if (no_link) GTEST_SKIP() << "this system does not let a test make a symbolic link: " << no_link.message();
  EXPECT_EQ(run_update_installation(installation),
            failed("Failed to download update: Too many levels of symbolic links"));
  EXPECT_EQ(read_file(dir / "victim"), "a file of the user's");
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

TEST_F(Installation, EarlierDownloadIsEmptiedBeforeTheNewBodyIsWritten) {
  write_file(download, std::string(100000, 'o'));
  service.serve_package("short body");
  EXPECT_EQ(run_update_installation(installation),
            failed("Failed to update app: The download is not an update package"));
  EXPECT_EQ(read_file(download), "short body");
}

TEST_F(Installation, ErrorStatusWhoseBodyIsCutShortWritesNothing) {
  testing::LocalHttpServer broken;
  // The server's own reply to an unknown path is a whole 404 too: the count shows this one ran.
  std::atomic<int> asked = 0;
  broken.server.Get("/brightpassapp", [&asked](const httplib::Request&, httplib::Response& res) {
    ++asked;
    res.status = 404;
    res.set_content_provider(1000, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("Not found", 9);
      return false;  // promised 1000 bytes, sent 9
    });
  });
  write_file(download, "an earlier download");
  installation.base_url = broken.base_url();
  EXPECT_EQ(run_update_installation(installation), failed("Failed to download update: HTTP status 404"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(read_file(download), "an earlier download");
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

TEST_F(Installation, NoServiceIsADownloadFailure) {
  installation.base_url = "http://127.0.0.1:" + std::to_string(testing::refused_port());
  const std::string text = testing::note_text_of(run_update_installation(installation));
  EXPECT_TRUE(text.starts_with("Failed to download update: ")) << text;
  EXPECT_GT(text.size(), std::string_view("Failed to download update: ").size());
  EXPECT_FALSE(fs::exists(download));
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

TEST_F(Installation, SilentServiceIsADownloadFailureAfterTheTimeOut) {
  testing::SilentServer silent;
  installation.base_url = silent.base_url();
  installation.timeout = 200ms;
  const std::string text = testing::note_text_of(run_update_installation(installation));
  EXPECT_TRUE(text.starts_with("Failed to download update: ")) << text;
  EXPECT_GT(text.size(), std::string_view("Failed to download update: ").size());
  EXPECT_FALSE(fs::exists(download));
}

#ifndef _WIN32

// Opening a FIFO for writing waits for a reader: the installer would hang without a word.
TEST_F(Installation, FifoAtTheDownloadNameIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo(download.c_str(), 0600), 0);
  EXPECT_EQ(run_update_installation(installation), failed("Failed to download update: Not a regular file"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(download)));
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

// With a reader at the other end the FIFO would take the bytes; still not a download.
TEST_F(Installation, FifoWithAReaderIsRefusedAndGetsNothing) {
  ASSERT_EQ(::mkfifo(download.c_str(), 0600), 0);
  const int reader = ::open(download.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(run_update_installation(installation), failed("Failed to download update: Not a regular file"));
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing was written into it
  ::close(reader);
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

TEST_F(Installation, SocketAtTheDownloadNameIsRefused) {
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = download.string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(run_update_installation(installation), failed("Failed to download update: Not a regular file"));
  ::close(sock);
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

// A write refused part-way, here by the process's file size limit (the signal it would raise is
// ignored for the test, so the write itself reports the error).
TEST_F(Installation, BodyThatCannotBeWrittenIsADownloadFailure) {
  struct sigaction ignore {}, previous_action {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous_action), 0);
  rlimit previous_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  rlimit small = previous_limit;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string text = testing::note_text_of(run_update_installation(installation));
  ::setrlimit(RLIMIT_FSIZE, &previous_limit);
  ::sigaction(SIGXFSZ, &previous_action, nullptr);

  EXPECT_EQ(text, "Failed to download update: Failed to copy file: File too large");
  EXPECT_EQ(fs::file_size(download), 16u);
  EXPECT_EQ(read_file(executable), OLD_BUILD);
}

#endif

}  // namespace
}  // namespace brightpass
