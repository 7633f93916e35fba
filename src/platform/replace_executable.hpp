// Puts a new build in place of an executable file, possibly the one this process is running
// from, which keeps running undisturbed. The new bytes are first written whole to a new file
// beside the executable and only then moved into its place, so a failure at any point leaves
// the old executable, never a half-written one.
// Threads: any thread; not safe to run twice at once on the same executable.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace brightpass {

// On success a restart from `executable` starts the new build. The error is the system's
// description of what failed.
//
// Linux: a temporary file in the executable's directory gets the bytes and the executable's
// permission bits, is flushed to disk and renamed over the executable in one step; the running
// process keeps the old file's inode. Windows: the running executable cannot be overwritten but
// can be renamed, so it is moved aside to "<name>.old" and the new file moved into its place;
// if that second move fails, the old one is moved back. Between the two moves no file stands at
// the path, so the process's end waits for them (a ProcessEndHold, see process_end.hpp).
//
// `between_moves`, when given, is called between the two moves on Windows, with the end held
// off; tests stop the swap there. Elsewhere the swap is one rename and it is never called.
std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::string_view new_executable,
                                                    const std::function<void()>& between_moves = {});

}  // namespace brightpass
