// The fixed update key pair of the package fuzz targets, made from a constant seed so that every
// run and every saved input speak of the same key, and the maker's signing of a package.
#pragma once

#include <sodium.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "functions/self_updater/update_package.hpp"

namespace brightpass::fuzz {

struct KeyPair {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  std::string public_key_base64;
};

inline const KeyPair& fuzz_key_pair() {
  static const KeyPair pair = [] {
    if (sodium_init() < 0) std::abort();
    KeyPair made{};
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(i * 7 + 1);
    crypto_sign_seed_keypair(made.public_key, made.secret_key, seed);
    char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, made.public_key, sizeof made.public_key, sodium_base64_VARIANT_ORIGINAL);
    made.public_key_base64 = text;
    return made;
  }();
  return pair;
}

// The package as the maker's release command makes it. Ed25519 signatures are deterministic:
// for given contents there is exactly one such package.
inline std::string signed_package(std::string_view executable, std::string_view version) {
  std::string package = update_package_signed_part(executable, version);
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                       fuzz_key_pair().secret_key);
  package.append(reinterpret_cast<const char*>(signature), sizeof signature);
  package.append(UPDATE_PACKAGE_MAGIC);
  return package;
}

}  // namespace brightpass::fuzz
