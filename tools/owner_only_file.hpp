// A new file that only the current user may open, written whole: for secrets such as a signing
// key. An existing file, or a link, at the path is never opened or overwritten.
// Threads: any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace brightpass {

// Creation and the access rule are one step (no window in which another user may open the
// file): POSIX mode 0600 with O_EXCL | O_NOFOLLOW; on Windows CREATE_NEW with a security
// descriptor whose only entry grants the current user full access. The error is the system's
// description; on failure after creation the file is removed.
std::expected<void, std::string> create_owner_only_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace brightpass
