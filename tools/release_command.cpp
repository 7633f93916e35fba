/*
 * Runs the maker's subcommands: making a key pair, signing an executable into an update package,
 * verifying a package, and keeping a list of the functions that installed DLLs export.
 * run_release_command picks the subcommand, whose helpers pass errors up as std::expected text for
 * it to print under its own name. The export list links the subcommands: exports writes it,
 * check-exports compares DLLs with it, and signing for Windows checks the executable's imports
 * against it. Output files are written only after the checks before them have passed.
 */
#include "release_command.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "functions/self_updater/executable_header.hpp"
#include "functions/self_updater/update_package.hpp"
#include "owner_only_file.hpp"
#include "package_signing.hpp"
#include "windows_imports.hpp"


namespace brightpass::release {

namespace {

// Printed to err whenever the arguments match no subcommand. Keep it in step with
// run_release_command and parse_sign, which decide what is accepted.
constexpr const char* USAGE =
    "Usage:\n"
    "  brightpass_release keygen SECRET_KEY_FILE\n"
    "      Makes a key pair. Writes the secret key to SECRET_KEY_FILE, a new file readable by\n"
    "      its owner only, and prints the line for brightpass.ini: update_public_key = ...\n"
    "  brightpass_release sign --platform windows --installed-exports EXPORT_LIST\n"
    "                          SECRET_KEY_FILE EXECUTABLE VERSION PACKAGE_FILE\n"
    "  brightpass_release sign --platform linux SECRET_KEY_FILE EXECUTABLE VERSION PACKAGE_FILE\n"
    "      Signs EXECUTABLE as VERSION (for example 1.4.6) into PACKAGE_FILE, the body the\n"
    "      update service serves at /brightpassapp. EXECUTABLE must be a program of the\n"
    "      platform: for windows a PE32+ x86-64 GUI or console program that needs no DLL beyond\n"
    "      those that installations have beside it and Windows' own, and of those beside it no\n"
    "      function that EXPORT_LIST (packaging/windows/installed-exports.txt) lacks; for linux\n"
    "      an ELF x86-64 program.\n"
    "  brightpass_release verify PUBLIC_KEY PACKAGE_FILE\n"
    "      Checks PACKAGE_FILE's signature with the base64 public key and prints its version.\n"
    "  brightpass_release exports EXPORT_LIST DLL_FOLDER...\n"
    "      Writes EXPORT_LIST: the functions that the DLLs of packaging/windows/installed-dlls.txt\n"
    "      export, each DLL taken from the first DLL_FOLDER that holds it. An existing\n"
    "      EXPORT_LIST keeps only what these DLLs export too, and gains nothing they add, since\n"
    "      installations from its installers lack it. Delete it first only when every\n"
    "      installation gets the new installer.\n"
    "  brightpass_release check-exports EXPORT_LIST DLL_FOLDER...\n"
    "      Fails, naming each, when those DLLs lack a function that EXPORT_LIST has.\n";

// Written in front of the list's own text. The same file is read back through ExportList::parse,
// so the parser has to accept these lines.
constexpr std::string_view EXPORT_LIST_HEADER =
    "# The functions that the DLLs beside brightpass.exe export in every installation, whichever\n"
    "# installer it came from. Made by `brightpass_release exports`, not by hand: signing refuses\n"
    "# an update that imports a function of these DLLs that is not here.\n";

// Reads errno as it stands, so call it straight after the operation that failed, before another
// library call can change it.
std::string system_text() { return std::generic_category().message(errno); }

// Binary mode keeps the bytes exact; on Windows, text mode would translate line ends and spoil
// executables and signatures. An empty file gives an empty string, not an error, and is left to
// the caller to judge.
std::expected<std::string, std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(path + ": " + system_text());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::unexpected(path + ": " + system_text());
  return bytes.str();
}

// Replaces whatever the path held, unlike write_secret_file, so callers finish their checks before
// coming here.
std::expected<void, std::string> write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected(path + ": " + system_text());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, and a full disk may show only then, so the stream is tested after
  // the close and not just after the write.
  out.close();
  if (!out) return std::unexpected(path + ": " + system_text());
  return {};
}

// A new file only its owner may read; an existing key file is never overwritten.
std::expected<void, std::string> write_secret_file(const std::string& path, std::string_view text) {
  if (auto created = create_owner_only_file(path, text); !created) return std::unexpected(path + ": " + created.error());
  return {};
}

// The secret key is stored before the public key is printed. If the file cannot be made, for
// example because it already exists, no public key appears whose secret half is lost.
int keygen(const std::string& secret_key_file, std::ostream& out, std::ostream& err) {
  const auto pair = make_update_key_pair();
  if (!pair) {
    err << "keygen: " << pair.error() << '\n';
    return 1;
  }
  // The 64 raw bytes become 88 characters of base64 and a newline, which decode_secret_key skips
  // as white space.
  if (auto written = write_secret_file(secret_key_file, encode_base64(pair->secret_key) + "\n"); !written) {
    err << "keygen: " << written.error() << '\n';
    return 1;
  }
  out << "update_public_key = " << pair->public_key_base64 << '\n';
  return 0;
}

// What parse_sign understood from the command line. It fills the fields by position, and the last
// four are all strings, so a change of their order here would still compile but mix up the files.
struct SignRequest {
  ExecutableFormat platform;
  std::optional<std::string> export_list;  // Windows: what installations' DLLs export
  std::string secret_key_file, executable_file, version, package_file;
};

// The executable must be a program of the platform it is signed for, and a Windows one must run
// with the DLLs that installations have: nothing else may become an update.
std::expected<void, std::string> check_executable(const SignRequest& request, std::string_view executable) {
  // There are two ways to be refused: a header that is not recognised at all, reported with its
  // fault, and a recognised program of another platform, reported with what it is.
  const auto format = executable_format_of(executable);
  if (!format) {
    return std::unexpected("not " + executable_format_text(request.platform) + ": " +
                           executable_fault_text(format.error()));
  }
  if (*format != request.platform) {
    return std::unexpected("not " + executable_format_text(request.platform) + ": it is " +
                           executable_format_text(*format));
  }
  // A Linux program needs only the right format. Below this line export_list is dereferenced
  // unchecked, because parse_sign lets no Windows request through without one.
  if (request.platform != ExecutableFormat::WindowsX64) return {};
  const auto list_text = read_file(*request.export_list);
  if (!list_text) return std::unexpected(list_text.error());
  const auto installed = ExportList::parse(*list_text);
  if (!installed) return std::unexpected(*request.export_list + ": " + installed.error());
  return check_windows_imports(executable, *installed);
}

// Goes from cheap checks to the final write: the key, the executable, its fit for the platform,
// the signing, then opening the result as the app would. Each failure returns 1 with the reason on
// err.
int sign(const SignRequest& request, std::ostream& out, std::ostream& err) {
  const std::string& executable_file = request.executable_file;
  const std::string& version = request.version;
  const std::string& package_file = request.package_file;
  const auto key_text = read_file(request.secret_key_file);
  if (!key_text) {
    err << "sign: " << key_text.error() << '\n';
    return 1;
  }
  // Here the error names the key file itself, since decode_secret_key sees only the text and not
  // the path.
  const auto secret_key = decode_secret_key(*key_text);
  if (!secret_key) {
    err << "sign: " << request.secret_key_file << ": " << secret_key.error() << '\n';
    return 1;
  }
  const auto executable = read_file(executable_file);
  if (!executable) {
    err << "sign: " << executable.error() << '\n';
    return 1;
  }
  if (auto fits = check_executable(request, *executable); !fits) {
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
  // The first point at which package_file is touched, so a refused request leaves an earlier
  // package there as it was.
  if (auto written = write_file(package_file, *package); !written) {
    err << "sign: " << written.error() << '\n';
    return 1;
  }
  out << "Signed " << executable_file << " as version " << version << " into " << package_file << " ("
      << package->size() << " bytes)\n";
  return 0;
}

// Takes the public key as base64, the form keygen prints, and opens the package with the same
// function that sign uses for its own check.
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

// Each DLL of the installed set, read from the first folder that holds it (names compared
// without regard to ASCII case, as Windows compares them).
std::expected<ExportList, std::string> read_installed_exports(const std::vector<std::string>& folders) {
  ExportList list;
  // DLLs are the outer loop, so the order of the folders decides for each DLL on its own: with
  // folders A and B, one held by both is read from A, while one only in B still comes from B.
  for (const std::string_view dll : installed_dlls()) {
    std::optional<std::filesystem::path> found;
    for (const std::string& folder : folders) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // Sizes are compared first because std::equal reads as many characters of dll as name has.
        // The casts are needed since std::tolower is undefined for negative char values.
        if (name.size() == dll.size() && std::equal(name.begin(), name.end(), dll.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
          found = entry.path();
          break;
        }
      }
      // An unreadable folder stops the command instead of being passed over, as a later folder
      // might hold a different copy of the DLL.
      if (error) return std::unexpected(folder + ": " + error.message());
      if (found) break;
    }
    // A DLL of the set that is missing is an error, since a list without it would be incomplete.
    if (!found) return std::unexpected(std::string(dll) + " is in none of the folders");
    const auto bytes = read_file(found->string());
    if (!bytes) return std::unexpected(bytes.error());
    const auto functions = exports_of(*bytes);
    if (!functions) return std::unexpected(found->string() + ": " + functions.error());
    list.add(dll, *functions);
  }
  return list;
}

std::expected<ExportList, std::string> read_export_list(const std::string& file) {
  const auto text = read_file(file);
  if (!text) return std::unexpected(text.error());
  auto list = ExportList::parse(*text);
  if (!list) return std::unexpected(file + ": " + list.error());
  return list;
}

// Without an earlier list, everything the DLLs export is written. With one, the result is what
// both have, so repeated runs can only shrink the list. An earlier list that cannot be read or
// parsed ends the command and is not replaced.
int exports(const std::string& list_file, const std::vector<std::string>& folders, std::ostream& out,
            std::ostream& err) {
  auto list = read_installed_exports(folders);
  if (!list) {
    err << "exports: " << list.error() << '\n';
    return 1;
  }
  std::size_t dropped = 0;
  if (std::filesystem::exists(list_file)) {
    auto earlier = read_export_list(list_file);
    if (!earlier) {
      err << "exports: " << earlier.error() << '\n';
      return 1;
    }
    // Counted before list is replaced below. If the DLLs export 500 functions, the earlier list
    // has 480 and 470 are common, the message says 30 were left out, dropped is 10, and 470 are
    // written.
    const std::size_t dlls_have = list->function_count();
    dropped = earlier->keep_common(*list);
    out << "Kept what " << list_file << " and the DLLs both have; left out " << dlls_have - earlier->function_count()
        << " functions that only the DLLs export\n";
    list = std::move(*earlier);
  }
  if (auto written = write_file(list_file, std::string(EXPORT_LIST_HEADER) + list->text()); !written) {
    err << "exports: " << written.error() << '\n';
    return 1;
  }
  out << "Wrote " << list->function_count() << " functions of " << installed_dlls().size() << " DLLs into "
      << list_file;
  if (dropped > 0) out << ", " << dropped << " fewer than before: the DLLs no longer export them";
  out << '\n';
  return 0;
}

// Looks one way only: functions the DLLs have beyond the list are no failure, because signing
// never relies on them. It reads files and writes none.
int check_exports(const std::string& list_file, const std::vector<std::string>& folders, std::ostream& out,
                  std::ostream& err) {
  const auto listed = read_export_list(list_file);
  if (!listed) {
    err << "check-exports: " << listed.error() << '\n';
    return 1;
  }
  const auto dlls = read_installed_exports(folders);
  if (!dlls) {
    err << "check-exports: " << dlls.error() << '\n';
    return 1;
  }
  // All missing functions are gathered before reporting, so one run shows the whole difference.
  const auto missing = listed->missing_from(*dlls);
  if (!missing.empty()) {
    err << "check-exports: these DLLs lack what " << list_file
        << " lists, so an update checked against it could fail to start with them:\n";
    for (const std::string& m : missing) err << "  " << m << '\n';
    err << "Remake the list with brightpass_release exports (it keeps only what both have).\n";
    return 1;
  }
  out << "The DLLs export all " << listed->function_count() << " functions of " << list_file << '\n';
  return 0;
}

// sign's arguments: options first, then the four files and the version.
std::optional<SignRequest> parse_sign(const std::vector<std::string>& args) {
  std::optional<ExecutableFormat> platform;
  std::optional<std::string> export_list;
  // args[0] is the word "sign", so options start at 1. They are taken in pairs, in either order,
  // and a repeated option falls through to the refusal.
  std::size_t i = 1;
  for (; i + 1 < args.size() && args[i].starts_with("--"); i += 2) {
    if (args[i] == "--platform" && !platform) {
      if (args[i + 1] == "windows") {
        platform = ExecutableFormat::WindowsX64;
      } else if (args[i + 1] == "linux") {
        platform = ExecutableFormat::LinuxX64;
      } else {
        return std::nullopt;
      }
    } else if (args[i] == "--installed-exports" && !export_list) {
      export_list = args[i + 1];
    } else {
      return std::nullopt;
    }
  }
  // For "sign --platform linux KEY EXE 1.4.6 OUT" there are 7 arguments and i stops at 3, leaving
  // the 4 required. An option without its value ends the loop early and fails this count.
  if (!platform || args.size() - i != 4) return std::nullopt;
  // The export list belongs to Windows, and Windows cannot be signed without it.
  if (export_list.has_value() != (*platform == ExecutableFormat::WindowsX64)) return std::nullopt;
  return SignRequest{*platform, export_list, args[i], args[i + 1], args[i + 2], args[i + 3]};
}

}  // namespace

// Expects the arguments without the program's name. Returns 0 on success, 1 when a subcommand
// fails and 2 when the arguments fit none.
int run_release_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[0] == "keygen") return keygen(args[1], out, err);
  if (!args.empty() && args[0] == "sign") {
    // When parse_sign refuses, control drops past the other subcommands, whose names differ, to
    // the usage text.
    if (const auto request = parse_sign(args)) return sign(*request, out, err);
  }
  if (args.size() == 3 && args[0] == "verify") return verify(args[1], args[2], out, err);
  if (args.size() >= 3 && args[0] == "exports") return exports(args[1], {args.begin() + 2, args.end()}, out, err);
  if (args.size() >= 3 && args[0] == "check-exports")
    return check_exports(args[1], {args.begin() + 2, args.end()}, out, err);
  err << USAGE;
  return 2;
}

}  // namespace brightpass::release
