// What a Windows executable needs from its DLLs, read from its PE import tables, and what the
// DLLs that installations have export, read from their PE export tables. An update replaces only
// brightpass.exe and keeps the DLLs of the installer that the installation came from, so the
// release command refuses an executable that imports a DLL, or a function of one, that
// installations do not have: on Windows that executable would not start ("entry point not
// found").
//
// What installations export is a committed list (packaging/windows/installed-exports.txt) made
// by `brightpass_release exports` from the installer's DLLs. Remade after a change of those DLLs,
// it keeps only what the earlier list and the new DLLs both have, so it stays what every
// installation has, whichever installer it came from.
// Threads: any; the functions only read their arguments.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brightpass::release {

// Whether the bytes start as a Windows (DOS "MZ") executable.
bool is_windows_executable(std::string_view bytes);

// One function imported from a DLL: by name, or by ordinal.
struct ImportedFunction {
  std::string name;                     // empty when imported by ordinal
  std::optional<std::uint16_t> ordinal;  // set when imported by ordinal
  friend bool operator==(const ImportedFunction&, const ImportedFunction&) = default;
};

struct ImportedDll {
  std::string name;  // as written in the table
  std::vector<ImportedFunction> functions;
  friend bool operator==(const ImportedDll&, const ImportedDll&) = default;
};

// The import and delay-load import tables, in file order. An error text when the file is not a
// PE file or its tables point outside it.
std::expected<std::vector<ImportedDll>, std::string> imports_of(std::string_view bytes);

// The DLL names of imports_of, in file order.
std::expected<std::vector<std::string>, std::string> imported_dlls(std::string_view bytes);

// One function a DLL exports: by name (with the ordinal it has there) or by ordinal only. A
// forwarded export (to a function of another DLL) is exported all the same.
struct ExportedFunction {
  std::string name;  // empty: exported by ordinal only
  std::uint32_t ordinal = 0;
};

// The export table of a PE file (a DLL); empty when it exports nothing.
std::expected<std::vector<ExportedFunction>, std::string> exports_of(std::string_view bytes);

// What the installed DLLs export, by DLL (compared without regard to ASCII case, as Windows
// compares DLL names).
class ExportList {
 public:
  struct Dll {
    std::string name;  // as the installed set spells it
    // Name → ordinal; no ordinal where installations differ in it, so only the name binds.
    std::map<std::string, std::optional<std::uint32_t>> named;
    std::set<std::uint32_t> unnamed;  // ordinals exported without a name
  };

  // The list file: "[DLL]" lines, then one line per function: "NAME @ORDINAL", "NAME", or
  // "@ORDINAL"; "#" starts a comment line.
  static std::expected<ExportList, std::string> parse(std::string_view text);
  std::string text() const;

  void add(std::string_view dll, const std::vector<ExportedFunction>& functions);
  // Keeps only what both lists have: a DLL both have, a name both export (with its ordinal only
  // where both agree on it), an ordinal both export without a name. Returns how many functions
  // of this list were dropped.
  std::size_t keep_common(const ExportList& other);
  // What this list has that `other` lacks, as "DLL: function" texts.
  std::vector<std::string> missing_from(const ExportList& other) const;

  const Dll* find(std::string_view dll) const;
  std::size_t function_count() const;

 private:
  std::vector<Dll> dlls_;
};

// The names in `dlls` that `allowed` lacks, compared without regard to ASCII case (as Windows
// compares DLL names).
std::vector<std::string> dlls_outside(const std::vector<std::string>& dlls, std::span<const std::string_view> allowed);

// Nothing when the Windows executable needs only DLLs that installations have and, of those
// beside it, only functions that `installed` lists; otherwise the reason to refuse it, naming
// each missing DLL and function. Windows' own DLLs are checked by name only: their functions
// depend on the Windows version.
std::expected<void, std::string> check_windows_imports(std::string_view executable, const ExportList& installed);

// The DLLs beside brightpass.exe in an installation (packaging/windows/installed-dlls.txt), and
// Windows' own (packaging/windows/system-dlls.txt); from the build.
std::span<const std::string_view> installed_dlls();
std::span<const std::string_view> system_dlls();
// Both, the installed first.
std::span<const std::string_view> installed_windows_dlls();

}  // namespace brightpass::release
