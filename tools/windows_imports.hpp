// Which DLLs a Windows executable needs, read from its PE import tables. An update replaces only
// brightpass.exe, so the release command refuses an executable that needs a DLL that
// installations do not have beside it.
// Threads: any; the functions only read their arguments.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brightpass::release {

// Whether the bytes start as a Windows (DOS "MZ") executable.
bool is_windows_executable(std::string_view bytes);

// The DLL names of the import and delay-load import tables, in file order, as written there.
// An error text when the file is not a PE file or its tables point outside it.
std::expected<std::vector<std::string>, std::string> imported_dlls(std::string_view bytes);

// The names in `dlls` that `allowed` lacks, compared without regard to ASCII case (as Windows
// compares DLL names).
std::vector<std::string> dlls_outside(const std::vector<std::string>& dlls, std::span<const std::string_view> allowed);

// Nothing when `executable` is not a Windows executable, or needs only DLLs that installations
// have; otherwise the reason to refuse it.
std::expected<void, std::string> check_windows_imports(std::string_view executable);

// The DLLs beside brightpass.exe in an installation, then those of Windows itself; from
// packaging/windows/ at build time.
std::span<const std::string_view> installed_windows_dlls();

}  // namespace brightpass::release
