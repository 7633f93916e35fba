/*
 * Runs a real squid as a child process for the lifetime of one object. The constructor writes
 * hosts, password and configuration files into a temporary folder, spawns squid with its output on
 * a pipe, and returns only after squid has announced its socket and a test connection has
 * succeeded. From then on a thread drains the pipe into text that output() copies under the same
 * mutex. The destructor goes through stop(), which the constructor also calls when a started squid
 * fails to come up.
 */
#include "squid_proxy.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "child_process.hpp"
#include "local_http_server.hpp"
#include "test_certificate.hpp"

extern char** environ;

namespace brightpass::testing {

namespace {

const std::filesystem::path SQUID = "/usr/sbin/squid";
const std::filesystem::path HELPERS = "/usr/lib/squid";

// Flushes before checking, so a write that fails late, as on a full disk, throws here and squid is
// not started on a cut file.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Drops line ends at the back only: "abc\r\n" becomes "abc".
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Makes a real TCP connection to the loopback port and closes it at once; any failure, even to get
// a socket, counts as not listening yet.
bool accepts_connections(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

}  // namespace

// Checks squid first, then openssl, which is needed here to hash the Basic password. The
// error_code overload turns a failed lookup into "not installed" instead of an exception.
std::string SquidProxy::unavailable() {
  std::error_code error;
  if (!std::filesystem::is_regular_file(SQUID, error)) return "squid is not installed (Debian package squid)";
  if (const auto openssl = openssl_command(); !openssl) return openssl.error();
  return {};
}

SquidProxy::SquidProxy(const SquidOptions& options) {
  // Started as root, squid runs as an unprivileged user, which must read its files.
  const bool as_root = ::geteuid() == 0;
  // Leaves the folder at mode 0755: the unprivileged user can enter and read it, but only the
  // owner can write.
  if (as_root)
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::all & ~std::filesystem::perms::others_write &
                                                     ~std::filesystem::perms::group_write);

  std::string hosts;
  for (const auto& [name, address] : options.hosts) hosts += address + " " + name + "\n";
  write_file(folder_ / "hosts", hosts);

  std::string login;
  if (options.login == SquidLogin::Basic) {
    const auto openssl = openssl_command();
    if (!openssl) throw std::runtime_error(openssl.error());
    // The command's output ends in a line break, which would otherwise end up inside the user:hash
    // entry.
    const std::string hash = trimmed(output_of(*openssl, {"passwd", "-apr1", options.password}));
    write_file(folder_ / "passwords", options.user + ":" + hash + "\n");
    login = "auth_param basic program " + (HELPERS / "basic_ncsa_auth").string() + " " +
            (folder_ / "passwords").string() + "\nauth_param basic children 1\nauth_param basic realm test\n";
  } else if (options.login == SquidLogin::Digest) {
    // Digest answers are computed from the password itself, so this file holds it in clear, unlike
    // the salted hash for Basic.
    write_file(folder_ / "passwords", options.user + ":" + options.password + "\n");
    login = "auth_param digest program " + (HELPERS / "digest_file_auth").string() + " " +
            (folder_ / "passwords").string() + "\nauth_param digest children 1\nauth_param digest realm test\n";
  }
  // Squid takes the first http_access rule that matches, so "deny all" has to come after the rule
  // that lets logged-in users through.
  const std::string access = options.login == SquidLogin::None
                                 ? "http_access allow all\n"
                                 : "acl users proxy_auth REQUIRED\nhttp_access allow users\nhttp_access deny all\n";

  // Squid takes no port 0: a port bound once and let go is free unless something takes it
  // meanwhile, which squid then says.
  port_ = refused_port();
  write_file(folder_ / "squid.conf", "http_port 127.0.0.1:" + std::to_string(port_) + "\n" +
                                         "pid_filename none\n"
                                         "cache_log /dev/null\n"
                                         "access_log none\n"
                                         "cache deny all\n"
                                         "cache_mem 1 MB\n"
                                         "shutdown_lifetime 0 seconds\n"
                                         "pinger_enable off\n"
                                         "digest_generation off\n"
                 "netdb_filename none\n"
                                         "hosts_file " +
                                         (folder_ / "hosts").string() + "\n" +
                                         // Names outside the hosts file find no server: nothing leaves the machine.
                                         "dns_nameservers 127.0.0.1\n" +
                                         (as_root ? "cache_effective_user nobody\n" : "") + login + access);
  // Without a login there is no passwords file; the error from that missing name is deliberately
  // dropped.
  for (const char* file : {"hosts", "passwords", "squid.conf"}) {
    std::error_code ignored;
    if (as_root)
      std::filesystem::permissions(folder_ / file,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                   ignored);
  }

  // Both ends close on exec, so squid keeps only the copies made by dup2 as its standard output
  // and error, which do not inherit that flag.
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Squid names its shared memory after its service name: a name of this squid's own, so that
  // squids of tests running side by side (or of other runs on the machine) never share one.
  static std::atomic<unsigned> started{0};
  // The process id separates test programs and the counter separates proxies within one: process
  // 4242 gets brightpasstest4242x0, then brightpasstest4242x1.
  const std::string service = "brightpasstest" + std::to_string(::getpid()) + "x" + std::to_string(started++);
  std::vector<std::string> arguments{SQUID.string(), "-N", "-n", service, "-d", "1", "-f", (folder_ / "squid.conf").string()};
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, which must stay unchanged until the spawn.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, SQUID.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  // With this process's write end closed, a read returns 0 once squid and its helpers are gone,
  // which the loops below rely on.
  output_ = pipe_ends[0];
  // posix_spawn returns its error number rather than setting errno, and pid_ is unspecified after
  // a failure, so it is reset.
  if (spawned != 0) {
    pid_ = -1;
    throw std::system_error(spawned, std::generic_category(), "cannot start squid");
  }

  // Squid says when it listens; until then its output is read as it comes.
  std::string said;
  char buffer[4096];
  while (said.find("Accepting HTTP Socket connections") == std::string::npos) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A constructor that throws never reaches the destructor, so squid is reaped and the pipe
      // closed here.
      stop();
      throw std::runtime_error("squid did not start:\n" + said);
    }
    said.append(buffer, static_cast<std::size_t>(n));
  }
  // No lock is needed yet: the draining thread starts only further down.
  said_ = std::move(said);
  // Squid says so as it hands the socket to its acceptor, which listens a moment later.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!accepts_connections(port_)) {
    if (std::chrono::steady_clock::now() > give_up) {
      stop();
      throw std::runtime_error("squid never listened:\n" + said_);
    }
    std::this_thread::yield();
  }
  // Reads outside the lock, so output() never waits for squid to say something.
  drain_ = std::thread([this] {
    char rest[4096];
    for (ssize_t n; (n = ::read(output_, rest, sizeof rest)) != 0;) {
      if (n < 0 && errno != EINTR) break;
      if (n > 0) {
        std::lock_guard lock(mutex_);
        said_.append(rest, static_cast<std::size_t>(n));
      }
    }
  });
}

std::string SquidProxy::output() {
  std::lock_guard lock(mutex_);
  return said_;
}

SquidProxy::~SquidProxy() { stop(); }

// The order matters: squid must end before the join, since the thread runs until the pipe does,
// and the descriptor is closed only when nobody reads it. Resetting both fields makes a second
// call harmless.
void SquidProxy::stop() {
  // The guard matters because kill with 0 or -1 would signal many processes instead of one.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The output ends when squid and its helpers, which stop with it, have all closed it.
  if (drain_.joinable()) drain_.join();
  if (output_ >= 0) ::close(output_);
  pid_ = -1;
  output_ = -1;
}

}  // namespace brightpass::testing
