// A certificate and key for a TLS server in a test, made by the openssl command: its own
// authority, so a client that trusts the certificate file (HttpRequest::ca_file) trusts the
// server. It names the given host and 127.0.0.1.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace brightpass::testing {

struct TestCertificate {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path key;          // PEM, unencrypted
};

// The openssl command, or an error saying why there is none.
std::expected<std::filesystem::path, std::string> openssl_command();

// Made in `folder`. An error text when openssl is missing or fails.
std::expected<TestCertificate, std::string> make_test_certificate(const std::filesystem::path& folder,
                                                                  const std::string& host);

}  // namespace brightpass::testing
