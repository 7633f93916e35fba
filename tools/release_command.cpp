#include "release_command.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "functions/self_updater/update_package.hpp"
#include "package_signing.hpp"
#include "platform/owner_only_file.hpp"
#include "windows_imports.hpp"


namespace brightpass::release {

namespace {

constexpr const char* USAGE =
    "Usage:\n"
    "  brightpass_release keygen SECRET_KEY_FILE\n"
    "      Makes a key pair. Writes the secret key to SECRET_KEY_FILE, a new file readable by\n"
    "      its owner only, and prints the line for brightpass.ini: update_public_key = ...\n"
    "  brightpass_release sign SECRET_KEY_FILE EXECUTABLE VERSION PACKAGE_FILE\n"
    "      Signs EXECUTABLE as VERSION (for example 1.4.6) into PACKAGE_FILE, the body the\n"
    "      update service serves at /brightpassapp. A Windows EXECUTABLE must need no DLL\n"
    "      beyond those that installations have beside it and Windows' own.\n"
    "  brightpass_release verify PUBLIC_KEY PACKAGE_FILE\n"
    "      Checks PACKAGE_FILE's signature with the base64 public key and prints its version.\n";

std::string system_text() { return std::generic_category().message(errno); }

std::expected<std::string, std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(path + ": " + system_text());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::unexpected(path + ": " + system_text());
  return bytes.str();
}

std::expected<void, std::string> write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected(path + ": " + system_text());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected(path + ": " + system_text());
  return {};
}

// A new file only its owner may read; an existing key file is never overwritten.
std::expected<void, std::string> write_secret_file(const std::string& path, std::string_view text) {
  if (auto created = create_owner_only_file(path, text); !created) return std::unexpected(path + ": " + created.error());
  return {};
}

int keygen(const std::string& secret_key_file, std::ostream& out, std::ostream& err) {
  const auto pair = make_update_key_pair();
  if (!pair) {
    err << "keygen: " << pair.error() << '\n';
    return 1;
  }
  if (auto written = write_secret_file(secret_key_file, encode_base64(pair->secret_key) + "\n"); !written) {
    err << "keygen: " << written.error() << '\n';
    return 1;
  }
  out << "update_public_key = " << pair->public_key_base64 << '\n';
  return 0;
}

int sign(const std::string& secret_key_file, const std::string& executable_file, const std::string& version,
         const std::string& package_file, std::ostream& out, std::ostream& err) {
  const auto key_text = read_file(secret_key_file);
  if (!key_text) {
    err << "sign: " << key_text.error() << '\n';
    return 1;
  }
  const auto secret_key = decode_secret_key(*key_text);
  if (!secret_key) {
    err << "sign: " << secret_key_file << ": " << secret_key.error() << '\n';
    return 1;
  }
  const auto executable = read_file(executable_file);
  if (!executable) {
    err << "sign: " << executable.error() << '\n';
    return 1;
  }
  if (auto fits = check_windows_imports(*executable); !fits) {
    err << "sign: " << executable_file << ": " << fits.error() << '\n';
    return 1;
  }
  const auto package = sign_update_package(*executable, version, *secret_key);
  if (!package) {
    err << "sign: " << package.error() << '\n';
    return 1;
  }
  // What the app will check, checked here first.
  if (!open_update_package(*package, public_key_of(*secret_key))) {
    err << "sign: the signed package does not verify\n";
    return 1;
  }
  if (auto written = write_file(package_file, *package); !written) {
    err << "sign: " << written.error() << '\n';
    return 1;
  }
  out << "Signed " << executable_file << " as version " << version << " into " << package_file << " ("
      << package->size() << " bytes)\n";
  return 0;
}

int verify(const std::string& public_key, const std::string& package_file, std::ostream& out, std::ostream& err) {
  const auto package = read_file(package_file);
  if (!package) {
    err << "verify: " << package.error() << '\n';
    return 1;
  }
  const auto build = open_update_package(*package, public_key);
  if (!build) {
    err << "verify: " << update_package_refusal_text(build.error()) << '\n';
    return 1;
  }
  out << "Signed version " << build->version << ", executable of " << build->executable.size() << " bytes\n";
  return 0;
}

}  // namespace

int run_release_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[0] == "keygen") return keygen(args[1], out, err);
  if (args.size() == 5 && args[0] == "sign") return sign(args[1], args[2], args[3], args[4], out, err);
  if (args.size() == 3 && args[0] == "verify") return verify(args[1], args[2], out, err);
  err << USAGE;
  return 2;
}

}  // namespace brightpass::release
