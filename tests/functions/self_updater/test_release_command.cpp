#include "release_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "functions/self_updater/update_package.hpp"
#include "file_access.hpp"
#include "package_signing.hpp"
#include "temp_dir.hpp"

namespace brightpass::release {
namespace {

namespace fs = std::filesystem;

class ReleaseCommand : public ::testing::Test {
 protected:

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
    EXPECT_EQ(run({"keygen", secret_file}), 0) << err_.str();
    const std::string line = out_.str();
    const std::string prefix = "update_public_key = ";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    return line.substr(prefix.size(), line.find('\n') - prefix.size());
  }

  testing::TempDir temp_dir_;
  const fs::path& dir_ = temp_dir_.path();
  std::ostringstream out_, err_;
};

TEST_F(ReleaseCommand, KeygenWritesASecretKeyOnlyItsOwnerCanReadAndPrintsItsPublicKey) {
  const std::string public_key = keygen(path("maker.key"));

  EXPECT_EQ(testing::access_beyond_owner(path("maker.key")), "");
  const auto secret = decode_secret_key(read(path("maker.key")));
  ASSERT_TRUE(secret) << secret.error();
  EXPECT_EQ(public_key_of(*secret), public_key);
  EXPECT_TRUE(decode_update_public_key(public_key));
}

TEST_F(ReleaseCommand, KeygenNeverOverwritesAKeyFile) {
  std::ofstream(path("maker.key"), std::ios::binary) << "the key in use\n";
  EXPECT_EQ(run({"keygen", path("maker.key")}), 1);
  EXPECT_EQ(read(path("maker.key")), "the key in use\n");
  EXPECT_TRUE(out_.str().empty());
}

TEST_F(ReleaseCommand, SignedPackagePassesTheAppsCheck) {
  const std::string public_key = keygen(path("maker.key"));
  std::ofstream(path("brightpass"), std::ios::binary) << "new build";

  ASSERT_EQ(run({"sign", path("maker.key"), path("brightpass"), "1.4.6", path("package")}), 0) << err_.str();
  const std::string package = read(path("package"));
  const auto build = verify_update_package(package, public_key, "1.4.5");
  ASSERT_TRUE(build) << update_package_refusal_text(build.error());
  EXPECT_EQ(build->executable, "new build");
  EXPECT_EQ(build->version, "1.4.6");

  EXPECT_EQ(run({"verify", public_key, path("package")}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Signed version 1.4.6"), std::string::npos) << out_.str();
}

TEST_F(ReleaseCommand, RefusesWhatCannotBecomeAnUpdate) {
  const std::string public_key = keygen(path("maker.key"));
  std::ofstream(path("brightpass"), std::ios::binary) << "new build";

  EXPECT_EQ(run({"sign", path("maker.key"), path("brightpass"), "1.4.x", path("package")}), 1);
  EXPECT_EQ(run({"sign", path("maker.key"), path("brightpass"), "1.5", path("package")}), 1);
  EXPECT_EQ(run({"sign", path("maker.key"), path("brightpass"), "1.4.6.1", path("package")}), 1);
  EXPECT_EQ(run({"sign", path("maker.key"), path("missing"), "1.4.6", path("package")}), 1);
  EXPECT_EQ(run({"sign", path("brightpass"), path("brightpass"), "1.4.6", path("package")}), 1);
  EXPECT_FALSE(fs::exists(path("package")));

  ASSERT_EQ(run({"sign", path("maker.key"), path("brightpass"), "1.4.6", path("package")}), 0);
  EXPECT_EQ(run({"verify", keygen(path("other.key")), path("package")}), 1);
  EXPECT_NE(err_.str().find("signature is not valid"), std::string::npos) << err_.str();
}

TEST_F(ReleaseCommand, WrongUseShowsTheUsage) {
  EXPECT_EQ(run({}), 2);
  EXPECT_NE(err_.str().find("Usage"), std::string::npos);
  EXPECT_EQ(run({"sign", "only-a-key"}), 2);
}

}  // namespace
}  // namespace brightpass::release
