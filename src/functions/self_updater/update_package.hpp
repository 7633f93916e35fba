// Update packages: the maker's signed build as the update service serves it, and the check that
// a downloaded package is one before anything of it is installed.
//
// Layout: executable ‖ version ‖ u32le(len(version)) ‖ signature ‖ "BPUPDv1\n". The signature
// is Ed25519 (libsodium) over everything before it: executable ‖ version ‖ u32le(len(version)).
// The length is signed too, so nobody can move the border between executable and version (for
// example shorten the executable and lengthen the version) without breaking the signature.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/executable_format.hpp"

namespace brightpass {

inline constexpr std::string_view UPDATE_PACKAGE_MAGIC = "BPUPDv1\n";
inline constexpr std::size_t UPDATE_SIGNATURE_BYTES = 64;
inline constexpr std::size_t UPDATE_PUBLIC_KEY_BYTES = 32;
inline constexpr std::size_t UPDATE_SECRET_KEY_BYTES = 64;
// A version text is short; a longer one marks a damaged package.
inline constexpr std::size_t MAX_UPDATE_VERSION_BYTES = 64;

// The two parts of a package whose signature has been verified. Views into the package bytes:
// they live as long as those bytes.
struct SignedBuild {
  std::string_view executable;
  std::string_view version;
};

// Why a package is refused; update_package_refusal_text gives the user-facing description.
enum class PackageRefusal {
  NoKey,             // update_public_key is not set
  BadKey,            // update_public_key is not base64 of a 32-byte key
  NotAPackage,       // the trailer is missing or its lengths do not fit
  BadSignature,      // the signature does not verify with the key
  EmptyExecutable,   // signed, but holds no program
  BadVersion,        // the signed version is not a version text comparable with ours
  NotNewer,          // the signed version is not newer than the running one: no downgrades
  CryptoUnavailable, // libsodium could not start
  NotForThisSystem   // signed, but its program is not one of this system and processor
};

std::string update_package_refusal_text(PackageRefusal refusal);

// Decodes update_public_key into the 32 key bytes. Only the one standard base64 text of 32 bytes
// is a key (43 digits of "A-Za-z0-9+/", then "=", the unused bits zero); anything else is BadKey.
std::expected<std::string, PackageRefusal> decode_update_public_key(std::string_view base64);

// Splits the package and verifies its signature; does not look at the version.
std::expected<SignedBuild, PackageRefusal> open_update_package(std::string_view package,
                                                               std::string_view public_key_base64);

// open_update_package, then the signed version must be newer than `own_version`. A missing key
// refuses every package.
std::expected<SignedBuild, PackageRefusal> verify_update_package(std::string_view package,
                                                                 const std::optional<std::string>& public_key_base64,
                                                                 std::string_view own_version);

// The executable of a verified package must be a program of `own_format` (this build's kind;
// nothing refuses every executable). Checked after the signature, so that only the maker's bytes
// are parsed, and before anything is replaced: a signed build for another system would leave an
// installation that no longer starts.
std::expected<void, PackageRefusal> check_update_executable(std::string_view executable,
                                                            std::optional<ExecutableFormat> own_format);

// The bytes that the signature covers, for a given executable and version; the maker's tool
// signs exactly these.
std::string update_package_signed_part(std::string_view executable, std::string_view version);

}  // namespace brightpass
