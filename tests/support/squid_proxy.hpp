// A real squid proxy on 127.0.0.1 for tests of the HTTP client behind a school's proxy, started
// by the test with its own configuration in a temporary folder: no cache, no log files, names
// resolved from its own hosts file only (a test server can be reached by a name that only the
// proxy knows), and a login asked for when the options say so. Linux only; the test installs
// nothing (Debian package squid, listed by scripts/install-deps.sh).
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temp_dir.hpp"

namespace brightpass::testing {

enum class SquidLogin {
  None,    // anyone may pass
  Basic,   // user and password checked by basic_ncsa_auth
  Digest,  // user and password checked by digest_file_auth
};

struct SquidOptions {
  SquidLogin login = SquidLogin::None;
  std::string user;
  std::string password;
  std::vector<std::pair<std::string, std::string>> hosts;  // name, IPv4 address
};

class SquidProxy {
 public:
  // Why squid cannot run here, or empty when it can.
  static std::string unavailable();

  // Returns once squid accepts connections; throws std::runtime_error with squid's own output
  // when it does not start.
  explicit SquidProxy(const SquidOptions& options);
  // Stops squid and waits for it.
  ~SquidProxy();
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  int port() const { return port_; }
  // What squid has said so far, for a failing test's message.
  std::string output();

 private:
  void stop();

  TempDir folder_;
  pid_t pid_ = -1;
  int output_ = -1;    // squid's standard output and error
  std::thread drain_;  // reads that output after the start, so squid never waits to write it
  std::mutex mutex_;
  std::string said_;
  int port_ = 0;
};

}  // namespace brightpass::testing
