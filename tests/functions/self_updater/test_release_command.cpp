/*
 * Drives the release command in-process with argument lists and checks its exit status, its output
 * and the files it leaves. Status 0 means done, 1 means the work was refused and 2 means wrong
 * use. The usual path is keygen, then sign, then verify: the public key printed by the first is
 * what checks the package made by the second. Every test has its own temporary directory, and both
 * output streams hold the text of the latest run only.
 */
#include "release_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "functions/self_updater/update_package.hpp"
#include "file_access.hpp"
#include "package_signing.hpp"
#include "program_headers.hpp"
#include "temp_dir.hpp"

namespace brightpass::release {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so keys and packages from one test are not seen
// by another.
class ReleaseCommand : public ::testing::Test {
 protected:

  // Clears both streams first, so text from an earlier run cannot satisfy a later search. Callers
  // must therefore look at out_ and err_ before the next run or keygen call.
  int run(std::vector<std::string> args) {
    out_.str({});
    err_.str({});
    return run_release_command(args, out_, err_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The public key from keygen's output line "update_public_key = ...".
  std::string keygen(const std::string& secret_file) {
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns a string.
    EXPECT_EQ(run({"keygen", secret_file}), 0) << err_.str();
    const std::string line = out_.str();
    const std::string prefix = "update_public_key = ";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    return line.substr(prefix.size(), line.find('\n') - prefix.size());
  }

  // Must be declared before dir_, since members are initialized in declaration order and dir_
  // refers to the path this object owns.
  testing::TempDir temp_dir_;
  const fs::path& dir_ = temp_dir_.path();
  std::ostringstream out_, err_;
};

TEST_F(ReleaseCommand, KeygenWritesASecretKeyOnlyItsOwnerCanReadAndPrintsItsPublicKey) {
  const std::string public_key = keygen(path("maker.key"));

  EXPECT_EQ(testing::access_beyond_owner(path("maker.key")), "");
  // Derives the public key again from the secret file, which ties the printed line to the stored
  // key: two valid keys that do not belong together would fail here.
  const auto secret = decode_secret_key(read(path("maker.key")));
  ASSERT_TRUE(secret) << secret.error();
  EXPECT_EQ(public_key_of(*secret), public_key);
  EXPECT_TRUE(decode_update_public_key(public_key));
}

TEST_F(ReleaseCommand, KeygenNeverOverwritesAKeyFile) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // command runs.
  std::ofstream(path("maker.key"), std::ios::binary) << "the key in use\n";
  EXPECT_EQ(run({"keygen", path("maker.key")}), 1);
  EXPECT_EQ(read(path("maker.key")), "the key in use\n");
  // With nothing printed, nobody can copy a public key whose secret half was never stored.
  EXPECT_TRUE(out_.str().empty());
}

const std::string LINUX_BUILD = testing::elf_program();

// The package is checked twice, through the app's own functions and through the verify command.
// "1.4.5" stands for the installed version, so 1.4.6 counts as newer.
TEST_F(ReleaseCommand, SignedPackagePassesTheAppsCheck) {
  const std::string public_key = keygen(path("maker.key"));
  std::ofstream(path("brightpass"), std::ios::binary) << LINUX_BUILD;

  ASSERT_EQ(run({"sign", "--platform", "linux", path("maker.key"), path("brightpass"), "1.4.6", path("package")}), 0)
      << err_.str();
  const std::string package = read(path("package"));
  const auto build = verify_update_package(package, public_key, "1.4.5");
  ASSERT_TRUE(build) << update_package_refusal_text(build.error());
  EXPECT_EQ(build->executable, LINUX_BUILD);
  EXPECT_TRUE(check_update_executable(build->executable, ExecutableFormat::LinuxX64));
  EXPECT_EQ(build->version, "1.4.6");

  // This run replaces the output of sign, so the version text searched for below comes from
  // verify.
  EXPECT_EQ(run({"verify", public_key, path("package")}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Signed version 1.4.6"), std::string::npos) << out_.str();
}

TEST_F(ReleaseCommand, RefusesWhatCannotBecomeAnUpdate) {
  const std::string public_key = keygen(path("maker.key"));
  std::ofstream(path("brightpass"), std::ios::binary) << LINUX_BUILD;
  // Each call changes one argument of an otherwise good command, so that argument is the cause of
  // the refusal.
  const auto sign = [&](const std::string& key, const std::string& executable, const std::string& version) {
    return run({"sign", "--platform", "linux", key, executable, version, path("package")});
  };

  EXPECT_EQ(sign(path("maker.key"), path("brightpass"), "1.4.x"), 1);
  EXPECT_EQ(sign(path("maker.key"), path("brightpass"), "1.5"), 1);
  EXPECT_EQ(sign(path("maker.key"), path("brightpass"), "1.4.6.1"), 1);
  EXPECT_EQ(sign(path("maker.key"), path("missing"), "1.4.6"), 1);
  // The executable is passed as the key file here; it exists and can be read, but does not decode
  // as a secret key.
  EXPECT_EQ(sign(path("brightpass"), path("brightpass"), "1.4.6"), 1);
  // One check covers all five refusals, as a package written by any of them would still be there.
  EXPECT_FALSE(fs::exists(path("package")));

  // The same helper succeeds with good arguments, which shows that the refusals above did not come
  // from the helper or its paths.
  ASSERT_EQ(sign(path("maker.key"), path("brightpass"), "1.4.6"), 0);
  // The inner keygen runs first and the outer run then clears the streams, so the error text
  // belongs to verify.
  EXPECT_EQ(run({"verify", keygen(path("other.key")), path("package")}), 1);
  EXPECT_NE(err_.str().find("signature is not valid"), std::string::npos) << err_.str();
}

// What the command is asked to sign for one platform must be a program of that platform: a
// package of anything else would be refused by every installation, or worse, for the other
// platform, would leave installations that no longer start.
TEST_F(ReleaseCommand, RefusesAnExecutableThatIsNotAProgramOfThePlatform) {
  keygen(path("maker.key"));
  // The Windows cases must name an export list, or they would end with status 2 for wrong use
  // before the executable is judged.
  std::ofstream(path("installed-exports.txt"), std::ios::binary) << "";
  using testing::ElfFields;
  using testing::PeFields;
  // reason is a fragment that must occur somewhere in the error text, not the whole message.
  const struct {
    const char* platform;
    std::string executable;
    const char* reason;
  } cases[] = {
      {"windows", testing::elf_program(), "not a Windows x86-64 program: it is a Linux x86-64 program"},
      {"linux", testing::pe_program(), "not a Linux x86-64 program: it is a Windows x86-64 program"},
      {"windows", testing::pe_program({.magic = 0x10b}), "a 32-bit program"},
      {"windows", testing::pe_program({.machine = 0xaa64}), "another processor"},
      {"windows", testing::pe_program({.characteristics = 0x2022}), "a library or object file"},
      {"windows", testing::pe_program({.subsystem = 1}), "not a desktop program"},
      {"linux", testing::elf_program({.elf_class = 1}), "a 32-bit program"},
      {"linux", testing::elf_program({.data = 2}), "big-endian"},
      {"linux", testing::elf_program({.type = 1}), "a library or object file"},
      {"linux", testing::elf_program({.machine = 183}), "another processor"},
      {"linux", "new build", "neither a Windows (PE) nor a Linux (ELF) program"},
      {"linux", testing::elf_program().substr(0, 20), "the file ends inside its headers"},
  };
  for (const auto& c : cases) {
    // Every case rewrites the same file, so trunc matters: a short case such as "new build" must
    // not keep the tail of a longer image.
    std::ofstream(path("brightpass"), std::ios::binary | std::ios::trunc) << c.executable;
    std::vector<std::string> args{"sign", "--platform", c.platform};
    // The options have to come before the four positional arguments, so this pair is added ahead
    // of them.
    if (std::string_view(c.platform) == "windows") args.insert(args.end(), {"--installed-exports", path("installed-exports.txt")});
    args.insert(args.end(), {path("maker.key"), path("brightpass"), "1.4.6", path("package")});
    EXPECT_EQ(run(args), 1) << c.platform << " " << c.reason;
    EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
    // No case removes the package, so one that was wrongly accepted would make the cases after it
    // fail here as well.
    EXPECT_FALSE(fs::exists(path("package"))) << c.reason;
  }
}

// Status 2 separates a malformed command line from status 1, which a well-formed command gets when
// its input is refused.
TEST_F(ReleaseCommand, WrongUseShowsTheUsage) {
  EXPECT_EQ(run({}), 2);
  EXPECT_NE(err_.str().find("Usage"), std::string::npos);
  EXPECT_EQ(run({"sign", "only-a-key"}), 2);
  const std::vector<std::string> files{"maker.key", "brightpass", "1.4.6", "package"};
  // Takes the options by value because it builds the full command in place: "sign" in front and
  // the four file arguments behind.
  const auto sign = [&](std::vector<std::string> options) {
    options.insert(options.begin(), "sign");
    options.insert(options.end(), files.begin(), files.end());
    return run(options);
  };
  EXPECT_EQ(sign({}), 2);  // no platform: the command cannot know what the executable must be
  EXPECT_EQ(sign({"--platform", "macos"}), 2);
  EXPECT_EQ(sign({"--platform", "windows"}), 2);  // Windows needs what installations export
  // The export list goes with Windows alone, so giving it for Linux is wrong use and is not
  // silently ignored.
  EXPECT_EQ(sign({"--platform", "linux", "--installed-exports", "list"}), 2);
  // Both values are valid by themselves; the repetition is refused, so neither the first nor the
  // last one wins.
  EXPECT_EQ(sign({"--platform", "linux", "--platform", "windows"}), 2);
  EXPECT_EQ(sign({"--platform", "linux", "--sign-anyway", "yes"}), 2);
  EXPECT_EQ(run({"exports", "list"}), 2);
  EXPECT_EQ(run({"check-exports", "list"}), 2);
}

}  // namespace
}  // namespace brightpass::release
