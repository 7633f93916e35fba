// Who may open a file, read back from the system, for tests of files that hold secrets.
#pragma once

#include <filesystem>
#include <string>

namespace brightpass::testing {

// Empty when the current user alone may open the file, and may read and write it; otherwise
// what the file allows beyond that (POSIX: its mode; Windows: the entries of its access list).
std::string access_beyond_owner(const std::filesystem::path& file);

}  // namespace brightpass::testing
