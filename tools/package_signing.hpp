// The maker's side of update packages: key pairs and signing. Not part of the app.
// Threads: any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace brightpass::release {

struct UpdateKeyPair {
  std::string public_key_base64;  // the value of update_public_key
  std::string secret_key;         // 64 raw bytes; keep secret
};

std::string encode_base64(std::string_view bytes);

std::expected<UpdateKeyPair, std::string> make_update_key_pair();

// The secret key as the key file holds it: base64 of the 64 bytes, surrounding white space ignored.
std::expected<std::string, std::string> decode_secret_key(std::string_view file_text);

// The public key (base64) that belongs to a secret key.
std::string public_key_of(std::string_view secret_key);

// executable ‖ version ‖ u32le(len(version)) ‖ signature ‖ magic. Refuses an empty executable and
// a version that is not a version text (components of optional sign and digits).
std::expected<std::string, std::string> sign_update_package(std::string_view executable, std::string_view version,
                                                            std::string_view secret_key);

}  // namespace brightpass::release
