/*
 * Opens a signed update package from its end: magic, signature, version length, then the version
 * and executable in front of them. The key is decoded first, which also starts libsodium, and the
 * package is split into its two parts only after the signature over them verifies. The version
 * comparison builds on that result, while the check of the executable's format is a separate call
 * for the caller to make afterwards. Failures travel as refusal values, for which one function
 * supplies the text.
 */
#include "functions/self_updater/update_package.hpp"

#include <sodium.h>

#include "functions/self_updater/executable_header.hpp"
#include "functions/self_updater/version_check.hpp"

namespace brightpass {

namespace {

// The caller must pass at least four bytes; nothing here checks the length.
std::uint32_t read_u32le(std::string_view bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

constexpr std::string_view BASE64_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 32 bytes in standard base64 are 43 digits and one "=". The last digit holds the key's last 4
// bits and 2 bits that must be zero, so exactly one text stands for each key. libsodium's own
// decoder is more lenient (it reads bytes above 0x7F as digits), so a damaged key would
// otherwise read as another key and every update would fail as a bad signature.
bool is_strict_base64_of_a_key(std::string_view text) {
  // Rounds up to whole digits: (256 + 5) / 6 = 43 in integer division.
  constexpr std::size_t DIGITS = (UPDATE_PUBLIC_KEY_BYTES * 8 + 5) / 6;
  static_assert(DIGITS == 43);
  if (text.size() != DIGITS + 1 || text.back() != '=') return false;
  for (const char c : text.substr(0, DIGITS)) {
    if (BASE64_DIGITS.find(c) == std::string_view::npos) return false;
  }
  // 43 digits carry 258 bits for a 256-bit key, so the last digit's two low bits are spare. Its
  // index must be a multiple of 4: E (4) passes, F (5) does not.
  return BASE64_DIGITS.find(text[DIGITS - 1]) % 4 == 0;
}

}  // namespace

std::string update_package_refusal_text(PackageRefusal refusal) {
  switch (refusal) {
    case PackageRefusal::NoKey:
      return "No update key is configured";
    case PackageRefusal::BadKey:
      return "The update key is not valid";
    case PackageRefusal::NotAPackage:
      return "The download is not an update package";
    case PackageRefusal::BadSignature:
      return "The update's signature is not valid";
    case PackageRefusal::EmptyExecutable:
      return "The update holds no program";
    case PackageRefusal::BadVersion:
      return "The update's version is not valid";
    case PackageRefusal::NotNewer:
      return "The update is not newer than this version";
    case PackageRefusal::CryptoUnavailable:
      return "The signature check could not start";
    case PackageRefusal::NotForThisSystem:
      return "The update's program is not for this computer";
  }
  return "The update was refused";
}

std::expected<std::string, PackageRefusal> decode_update_public_key(std::string_view base64) {
  // A negative result alone means failure; libsodium returns 1 when it is already initialised, so
  // repeated calls are fine.
  if (sodium_init() < 0) return std::unexpected(PackageRefusal::CryptoUnavailable);
  if (!is_strict_base64_of_a_key(base64)) return std::unexpected(PackageRefusal::BadKey);
  unsigned char key[UPDATE_PUBLIC_KEY_BYTES + 1];
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports where it stopped instead of failing on leftover
  // characters, so the end must be compared with the end of the text.
  if (sodium_base642bin(key, sizeof key, base64.data(), base64.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != base64.data() + base64.size() || length != UPDATE_PUBLIC_KEY_BYTES) {
    return std::unexpected(PackageRefusal::BadKey);
  }
  return std::string(reinterpret_cast<const char*>(key), length);
}

// Must produce byte for byte what open_update_package takes as the signed part; a change of order
// or length encoding on one side alone makes every signature fail.
std::string update_package_signed_part(std::string_view executable, std::string_view version) {
  std::string part;
  part.reserve(executable.size() + version.size() + 4);
  part.append(executable);
  part.append(version);
  const auto length = static_cast<std::uint32_t>(version.size());
  // Writes the low byte first whatever the host's byte order, as read_u32le expects: a version of
  // 5 characters ends in 05 00 00 00.
  for (int i = 0; i < 4; ++i) part += static_cast<char>((length >> (8 * i)) & 0xFF);
  return part;
}

std::expected<SignedBuild, PackageRefusal> open_update_package(std::string_view package,
                                                               std::string_view public_key_base64) {
  const auto key = decode_update_public_key(public_key_base64);
  if (!key) return std::unexpected(key.error());

  // 4 + 64 + 8 = 76 bytes, the least a package can have.
  constexpr std::size_t TRAILER = 4 + UPDATE_SIGNATURE_BYTES + UPDATE_PACKAGE_MAGIC.size();
  // The size test also keeps the subtractions below from wrapping.
  if (package.size() < TRAILER || !package.ends_with(UPDATE_PACKAGE_MAGIC)) {
    return std::unexpected(PackageRefusal::NotAPackage);
  }
  const std::size_t signature_at = package.size() - UPDATE_PACKAGE_MAGIC.size() - UPDATE_SIGNATURE_BYTES;
  const std::size_t length_at = signature_at - 4;
  const std::uint32_t version_length = read_u32le(package.substr(length_at, 4));
  // This length is read before the signature is verified, so it may hold any value. The second
  // test keeps version_at from wrapping when the version would be longer than the bytes in front
  // of it.
  if (version_length > MAX_UPDATE_VERSION_BYTES || version_length > length_at) {
    return std::unexpected(PackageRefusal::NotAPackage);
  }

  const std::string_view signed_part = package.substr(0, signature_at);
  const auto* signature = reinterpret_cast<const unsigned char*>(package.data() + signature_at);
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(signed_part.data()),
                                  signed_part.size(), reinterpret_cast<const unsigned char*>(key->data())) != 0) {
    return std::unexpected(PackageRefusal::BadSignature);
  }
  // In a package of 1081 bytes with a 5-byte version, the signature starts at 1009, the length at
  // 1005 and the version at 1000, leaving bytes 0 to 999 as the executable.
  const std::size_t version_at = length_at - version_length;
  return SignedBuild{package.substr(0, version_at), package.substr(version_at, version_length)};
}

std::expected<SignedBuild, PackageRefusal> verify_update_package(std::string_view package,
                                                                 const std::optional<std::string>& public_key_base64,
                                                                 std::string_view own_version) {
  if (!public_key_base64) return std::unexpected(PackageRefusal::NoKey);
  auto build = open_update_package(package, *public_key_base64);
  if (!build) return build;
  if (build->executable.empty()) return std::unexpected(PackageRefusal::EmptyExecutable);
  // Two outcomes are kept apart: against an own version of 1.4.0, an offered 1.5 cannot be
  // compared and gives BadVersion, while 1.4.0 or 1.3.9 gives NotNewer.
  const auto newer = is_newer_version(build->version, own_version);
  if (!newer) return std::unexpected(PackageRefusal::BadVersion);
  if (!*newer) return std::unexpected(PackageRefusal::NotNewer);
  return build;
}

std::expected<void, PackageRefusal> check_update_executable(std::string_view executable,
                                                            std::optional<ExecutableFormat> own_format) {
  const auto format = executable_format_of(executable);
  // Every header fault ends in the same refusal, so the particular reason is not passed on. The
  // presence tests must come before the dereferences.
  if (!own_format || !format || *format != *own_format) return std::unexpected(PackageRefusal::NotForThisSystem);
  return {};
}

}  // namespace brightpass
