/*
 * Looks for openssl in the folders of PATH, then runs it as a child process that writes a
 * self-signed certificate and its key into the caller's folder.
 */
#include "test_certificate.hpp"

#include <cstdlib>
#include <system_error>

#include "child_process.hpp"

namespace brightpass::testing {

std::expected<std::filesystem::path, std::string> openssl_command() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const auto end = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, end)) / executable_name("openssl");
    std::error_code error;
    // An empty PATH entry yields a bare file name with no parent folder and is passed over, so the
    // current directory is not searched by accident. With the error argument, a folder that cannot
    // be read counts as no match instead of throwing.
    if (!candidate.parent_path().empty() && std::filesystem::is_regular_file(candidate, error)) return candidate;
    // On the last entry there is no colon left, so the whole rest is removed and the loop ends.
    folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
  }
  return std::unexpected(std::string("the openssl command is not installed (Debian package openssl)"));
}

std::expected<TestCertificate, std::string> make_test_certificate(const std::filesystem::path& folder,
                                                                  const std::string& host) {
  const auto openssl = openssl_command();
  if (!openssl) return std::unexpected(openssl.error());
  const TestCertificate made{folder / "server.crt", folder / "server.key"};
  ChildProcess child(*openssl, {.arguments = {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                                              "/CN=" + host, "-addext", "subjectAltName=DNS:" + host + ",IP:127.0.0.1",
                                              "-keyout", made.key.string(), "-out", made.certificate.string()},
                                .output_file = folder / "openssl.log",
                                .error_file = folder / "openssl.log"});
  // Waiting comes before the paths are returned, so openssl has finished with both files by then.
  if (const int status = child.wait(); status != 0) {
    return std::unexpected("openssl req ended with status " + std::to_string(status));
  }
  return made;
}

}  // namespace brightpass::testing
