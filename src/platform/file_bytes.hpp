// A small file read whole, such as the settings file at start-up.
// Threads: any.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brightpass {

// Every byte of the file, or nothing when it cannot be opened or read through (missing, a folder,
// no permission). Read with the C library, not iostreams: a stream sets up the C++ locale with all
// its facets, and at start-up that alone brings about 250 kB of libstdc++ into memory that
// nothing else before the first frame needs. On Windows the path is opened by its UTF-16 name,
// so a folder named in any language is found.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

}  // namespace brightpass
