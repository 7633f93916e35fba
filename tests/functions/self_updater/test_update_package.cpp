/*
 * Checks that a signed update package opens into the executable and version put into it, and that
 * each kind of damage is refused with its own reason. A package is the executable, the version,
 * the version's length, a signature over all of these, and a closing magic text. The refusal table
 * starts from a good package and key, lets one function spoil either, and passes both to
 * verify_update_package. Cases about the content sign their altered content again, because
 * otherwise the signature check would answer first.
 */
#include "functions/self_updater/update_package.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "package_signing.hpp"

namespace brightpass {
namespace {

using release::UpdateKeyPair;

// A package built without the signer's own checks, for packages the signer refuses to make.
std::string raw_package(std::string_view executable, std::string_view version, const UpdateKeyPair& keys) {
  // The signature covers the package as it stands here, so it must be computed before anything is
  // appended. The appended order, signature and then magic, is the one the offsets further down
  // count on.
  std::string package = update_package_signed_part(executable, version);
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                       reinterpret_cast<const unsigned char*>(keys.secret_key.data()));
  package.append(reinterpret_cast<const char*>(signature), sizeof signature);
  package.append(UPDATE_PACKAGE_MAGIC);
  // The result carries a valid signature even for an empty executable or a bad version, which lets
  // the table reach the checks that lie behind the signature.
  return package;
}

// Each call makes a new pair, so two calls give keys that do not match; AnotherMakersKey depends
// on that.
UpdateKeyPair key_pair() {
  auto pair = release::make_update_key_pair();
  EXPECT_TRUE(pair);
  return *pair;
}

// An executable that ends in a digit, so that a package could be misread with a longer version.
const std::string EXECUTABLE = std::string("\x7f" "ELF\0\0program bytes 0", 21);

// EXECUTABLE is built with an explicit length of 21 because it has zero bytes inside. Getting it
// back whole shows that the package does not treat it as a C string.
TEST(UpdatePackage, SignedPackageOpensIntoItsExecutableAndVersion) {
  const auto keys = key_pair();
  const auto package = release::sign_update_package(EXECUTABLE, "1.4.6", keys.secret_key);
  ASSERT_TRUE(package) << package.error();
  // Written out as a literal so that a change to the magic constant is noticed here; these 8 bytes
  // are also the MAGIC_FROM_END below.
  EXPECT_TRUE(package->ends_with("BPUPDv1\n"));

  const auto build = verify_update_package(*package, keys.public_key_base64, "1.4.5");
  ASSERT_TRUE(build) << update_package_refusal_text(build.error());
  EXPECT_EQ(build->executable, EXECUTABLE);
  EXPECT_EQ(build->version, "1.4.6");
}

// A case may change the package, the key or both, and gets the key pair so that it can sign a
// replacement.
struct Refusal {
  const char* name;
  // Changes the good package (EXECUTABLE signed as 1.4.6) or the key given to the check.
  std::function<void(std::string& package, std::optional<std::string>& key, const UpdateKeyPair& keys)> tamper;
  PackageRefusal expected;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class UpdatePackageRefusal : public ::testing::TestWithParam<Refusal> {};

// Without tampering this package would be accepted, as 1.4.6 is newer than the installed 1.4.5, so
// the refusal is due to the tamper function.
TEST_P(UpdatePackageRefusal, RefusesWithTheReason) {
  const auto keys = key_pair();
  std::string package = raw_package(EXECUTABLE, "1.4.6", keys);
  std::optional<std::string> key = keys.public_key_base64;
  GetParam().tamper(package, key, keys);

  // build->version is only read in the failure message, which is when a build does exist.
  const auto build = verify_update_package(package, key, "1.4.5");
  ASSERT_FALSE(build) << "accepted version " << build->version;
  EXPECT_EQ(update_package_refusal_text(build.error()), update_package_refusal_text(GetParam().expected));
}

// Byte offsets counted from the end of a package.
constexpr std::size_t MAGIC_FROM_END = 8;
// Counting from the end works for any executable size: the signature starts 8 + 64 = 72 bytes
// before the end.
constexpr std::size_t SIGNATURE_FROM_END = MAGIC_FROM_END + 64;
// The 4-byte version length starts 76 bytes before the end, and the last character of the version
// is the byte just before it.
constexpr std::size_t LENGTH_FROM_END = SIGNATURE_FROM_END + 4;

// With 21 bytes of executable and 5 of version, the good package has 21 + 5 + 4 + 64 + 8 = 102
// bytes. VersionChanged turns 1.4.6 into 1.4.9, which would still be newer, so only the signature
// can catch it. The length is little-endian: writing 6 into its first byte turns 5 into 6, and
// "\xff\xff\xff\x7f" reads as 0x7fffffff, far more than the package holds.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdatePackageRefusal,
    ::testing::Values(
        Refusal{"NoKeyConfigured", [](auto&, auto& key, auto&) { key.reset(); }, PackageRefusal::NoKey},
        Refusal{"KeyNotBase64", [](auto&, auto& key, auto&) { key = "not a key!"; }, PackageRefusal::BadKey},
        Refusal{"KeyWithTrailingText", [](auto&, auto& key, auto&) { *key += "AAAA"; }, PackageRefusal::BadKey},
        // A stray non-ASCII character must not read as a different key.
        Refusal{"KeyWithANonAsciiCharacter", [](auto&, auto& key, auto&) { key->replace(10, 1, "\xc3\xa9"); },
                PackageRefusal::BadKey},
        Refusal{"KeyWithANonAsciiByteForADigit", [](auto&, auto& key, auto&) { (*key)[10] = '\xe9'; },
                PackageRefusal::BadKey},
        Refusal{"KeyWithANonAsciiByteAdded", [](auto&, auto& key, auto&) { key->insert(10, "\xa0"); },
                PackageRefusal::BadKey},
        Refusal{"KeyWithoutPadding", [](auto&, auto& key, auto&) { key->pop_back(); }, PackageRefusal::BadKey},
        Refusal{"KeyWithAUrlSafeDigit", [](auto&, auto& key, auto&) { (*key)[0] = '-'; }, PackageRefusal::BadKey},
        // The last digit carries 4 bits of the key and 2 that must be zero: "AAE=" and "AAF="
        // would both read as the same key.
        Refusal{"KeyWithNonZeroPaddingBits",
                [](auto&, auto& key, auto&) {
                  // 32 bytes are 256 bits: 42 full digits carry 252 and the digit at index 42
                  // carries the last 4. Changing it from 'A' to 'B' sets the lowest of its two
                  // spare bits and leaves the decoded bytes the same.
                  key = release::encode_base64(std::string(32, '\0'));
                  (*key)[42] = 'B';
                },
                PackageRefusal::BadKey},
        Refusal{"KeyOfWrongLength", [](auto&, auto& key, auto&) { key = release::encode_base64(std::string(31, 'k')); },
                PackageRefusal::BadKey},
        Refusal{"AnotherMakersKey", [](auto&, auto& key, auto&) { key = key_pair().public_key_base64; },
                PackageRefusal::BadSignature},
        Refusal{"Empty", [](auto& p, auto&, auto&) { p.clear(); }, PackageRefusal::NotAPackage},
        Refusal{"PlainExecutableWithoutTrailer", [](auto& p, auto&, auto&) { p = EXECUTABLE; },
                PackageRefusal::NotAPackage},
        Refusal{"CutShortByOneByte", [](auto& p, auto&, auto&) { p.pop_back(); }, PackageRefusal::NotAPackage},
        Refusal{"CutInHalf", [](auto& p, auto&, auto&) { p.resize(p.size() / 2); }, PackageRefusal::NotAPackage},
        Refusal{"OnlyTheTrailer", [](auto& p, auto&, auto&) { p = p.substr(p.size() - LENGTH_FROM_END); },
                PackageRefusal::NotAPackage},
        Refusal{"VersionLengthBeyondThePackage",
                [](auto& p, auto&, auto&) { p.replace(p.size() - LENGTH_FROM_END, 4, "\xff\xff\xff\x7f"); },
                PackageRefusal::NotAPackage},
        Refusal{"ExecutableByteChanged", [](auto& p, auto&, auto&) { p[6] ^= 1; }, PackageRefusal::BadSignature},
        Refusal{"VersionChanged", [](auto& p, auto&, auto&) { p[p.size() - LENGTH_FROM_END - 1] = '9'; },
                PackageRefusal::BadSignature},
        Refusal{"SignatureByteChanged", [](auto& p, auto&, auto&) { p[p.size() - SIGNATURE_FROM_END] ^= 0x40; },
                PackageRefusal::BadSignature},
        // The executable ends in "0": read with a 6-byte version the same bytes would say "01.4.6"
        // and install a program one byte short, if the length were not signed.
        Refusal{"BorderBetweenExecutableAndVersionMoved",
                [](auto& p, auto&, auto&) { p[p.size() - LENGTH_FROM_END] = 6; }, PackageRefusal::BadSignature},
        Refusal{"SameVersion", [](auto& p, auto&, auto& keys) { p = raw_package(EXECUTABLE, "1.4.5", keys); },
                PackageRefusal::NotNewer},
        Refusal{"OlderVersion", [](auto& p, auto&, auto& keys) { p = raw_package(EXECUTABLE, "1.3.9", keys); },
                PackageRefusal::NotNewer},
        Refusal{"VersionOfOtherLength", [](auto& p, auto&, auto& keys) { p = raw_package(EXECUTABLE, "2.0", keys); },
                PackageRefusal::BadVersion},
        Refusal{"VersionNotANumber", [](auto& p, auto&, auto& keys) { p = raw_package(EXECUTABLE, "1.4.6\n", keys); },
                PackageRefusal::BadVersion},
        Refusal{"NoExecutable", [](auto& p, auto&, auto& keys) { p = raw_package("", "1.4.6", keys); },
                PackageRefusal::EmptyExecutable}),
    [](const auto& info) { return std::string(info.param.name); });

// The signer must refuse such input itself, so that a release that no installation would accept is
// never made.
TEST(UpdatePackage, SignerRefusesWhatTheAppWouldRefuse) {
  const auto keys = key_pair();
  EXPECT_FALSE(release::sign_update_package("", "1.4.6", keys.secret_key));
  EXPECT_FALSE(release::sign_update_package(EXECUTABLE, "1.4.x", keys.secret_key));
  EXPECT_FALSE(release::sign_update_package(EXECUTABLE, "", keys.secret_key));
  // Dropping one byte makes the key too short. libsodium takes the secret key as a bare pointer
  // without a length, so the length has to be checked before signing or it would read past the
  // end.
  EXPECT_FALSE(release::sign_update_package(EXECUTABLE, "1.4.6", keys.secret_key.substr(1)));
}

}  // namespace
}  // namespace brightpass
