// The update package check on raw bytes: whatever the update service (or someone in its place)
// serves as a download, and whatever stands in update_public_key.
//
// Invariant: a package is accepted only when it is, byte for byte, the package that the maker's
// key makes of its contents, and its parts are the executable and the version that were signed;
// an accepted update is non-empty and newer than the running version. A key text is accepted
// only when it is the canonical base64 of exactly 32 bytes (no other spelling of the same key).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/version_check.hpp"
#include "fuzz_check.hpp"
#include "fuzz_key_pair.hpp"

namespace {

constexpr std::string_view OWN_VERSION = "1.4.5";

void check_key_text(std::string_view text) {
  const auto key = brightpass::decode_update_public_key(text);
  if (!key) return;
  FUZZ_CHECK(key->size() == brightpass::UPDATE_PUBLIC_KEY_BYTES);
  char canonical[sodium_base64_ENCODED_LEN(brightpass::UPDATE_PUBLIC_KEY_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(canonical, sizeof canonical, reinterpret_cast<const unsigned char*>(key->data()), key->size(),
                    sodium_base64_VARIANT_ORIGINAL);
  FUZZ_CHECK(text == std::string_view(canonical));
}

void check_package(std::string_view package) {
  const std::string& key = brightpass::fuzz::fuzz_key_pair().public_key_base64;
  const auto opened = brightpass::open_update_package(package, key);
  if (opened) {
    FUZZ_CHECK(opened->executable.data() == package.data());
    FUZZ_CHECK(opened->version.size() <= brightpass::MAX_UPDATE_VERSION_BYTES);
    FUZZ_CHECK(package == brightpass::fuzz::signed_package(opened->executable, opened->version));
  }
  const auto verified = brightpass::verify_update_package(package, key, OWN_VERSION);
  FUZZ_CHECK(!verified || opened);
  if (verified) {
    FUZZ_CHECK(verified->executable == opened->executable && verified->version == opened->version);
    FUZZ_CHECK(!verified->executable.empty());
    const auto newer = brightpass::is_newer_version(verified->version, OWN_VERSION);
    FUZZ_CHECK(newer && *newer);
  }
}

}  // namespace

// The first byte chooses what the rest is: a key text, or a package checked with the fixed key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 'k') {
    check_key_text(rest);
  } else {
    check_package(rest);
  }
  return 0;
}
