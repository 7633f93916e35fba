/*
 * Makes, encodes and decodes Ed25519 keys with libsodium and signs an executable with its version
 * into an update package. A new secret key leaves make_update_key_pair as raw bytes, is stored as
 * base64 text, and comes back through decode_secret_key as the raw form that signing and
 * public_key_of take. Limits and version parsing come from the app's own updater headers, so a
 * package the app would refuse for these reasons is refused here first.
 */
#include "package_signing.hpp"

#include <sodium.h>

#include <algorithm>

#include "base/app_version.hpp"
#include "functions/self_updater/update_installer.hpp"
#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/version_check.hpp"

namespace brightpass::release {

namespace {

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Checks each piece between dots with the updater's own parser: "1.4.6" is tested as "1", "4" and
// "6". The last piece is the one with no dot after it; a trailing dot leaves an empty piece that
// is still put to the parser.
bool is_version_text(std::string_view version) {
  if (version.empty() || version.size() > MAX_UPDATE_VERSION_BYTES) return false;
  for (;;) {
    const auto dot = version.find('.');
    if (!parse_version_component(version.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    version.remove_prefix(dot + 1);
  }
}

// The app compares versions component by component and refuses one of another length.
bool has_app_version_length(std::string_view version) {
  const auto dots = [](std::string_view v) { return std::count(v.begin(), v.end(), '.'); };
  return dots(version) == dots(APP_VERSION);
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
  // The length libsodium gives includes a terminating zero: 32 bytes need 45 here and leave 44
  // characters of text.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes_of(bytes), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::expected<UpdateKeyPair, std::string> make_update_key_pair() {
  // Repeated calls are harmless: sodium_init returns 1 when the library is already set up, and
  // only a negative result is a failure.
  if (sodium_init() < 0) return std::unexpected(std::string("libsodium could not start"));
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret_key);
  UpdateKeyPair pair{encode_base64({reinterpret_cast<const char*>(public_key), sizeof public_key}),
                     std::string(reinterpret_cast<const char*>(secret_key), sizeof secret_key)};
  // Clears the stack copy; the returned pair still holds the key.
  sodium_memzero(secret_key, sizeof secret_key);
  return pair;
}

std::expected<std::string, std::string> decode_secret_key(std::string_view file_text) {
  if (sodium_init() < 0) return std::unexpected(std::string("libsodium could not start"));
  unsigned char key[crypto_sign_SECRETKEYBYTES + 1];
  std::size_t length = 0;
  // With no end pointer passed, libsodium fails on trailing characters that are neither base64 nor
  // in the ignored set. The length check then turns away valid base64 of another size, such as a
  // 32-byte public key.
  if (sodium_base642bin(key, sizeof key, file_text.data(), file_text.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != crypto_sign_SECRETKEYBYTES) {
    return std::unexpected(std::string("not a secret key file"));
  }
  std::string secret(reinterpret_cast<const char*>(key), length);
  sodium_memzero(key, sizeof key);
  return secret;
}

// Needs the 64 raw bytes, not base64. An Ed25519 secret key in libsodium's form carries its public
// key in the second half, so nothing else is needed.
std::string public_key_of(std::string_view secret_key) {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_ed25519_sk_to_pk(public_key, bytes_of(secret_key));
  return encode_base64({reinterpret_cast<const char*>(public_key), sizeof public_key});
}

std::expected<std::string, std::string> sign_update_package(std::string_view executable, std::string_view version,
                                                            std::string_view secret_key) {
  if (sodium_init() < 0) return std::unexpected(std::string("libsodium could not start"));
  if (executable.empty()) return std::unexpected(std::string("the executable is empty"));
  if (!is_version_text(version)) return std::unexpected(std::string("not a version: ") + std::string(version));
  if (!has_app_version_length(version)) {
    return std::unexpected("the version must have as many components as " + std::string(APP_VERSION) + ": " +
                           std::string(version));
  }
  if (secret_key.size() != crypto_sign_SECRETKEYBYTES) return std::unexpected(std::string("not a secret key"));

  // The signature covers everything built so far, version included, so neither part can be swapped
  // alone. The signature and the magic are appended afterwards and are not signed.
  std::string package = update_package_signed_part(executable, version);
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, bytes_of(package), package.size(), bytes_of(secret_key));
  package.append(reinterpret_cast<const char*>(signature), sizeof signature);
  package.append(UPDATE_PACKAGE_MAGIC);
  // Checked last because the limit applies to the finished package, with its signature and magic.
  if (package.size() > MAX_UPDATE_DOWNLOAD_BYTES) {
    return std::unexpected(std::string("the package is larger than the app will download"));
  }
  return package;
}

}  // namespace brightpass::release
