// The path of the running executable, as the system reports it.
// Threads: any.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace brightpass {

std::expected<std::filesystem::path, std::string> current_executable_path();

}  // namespace brightpass
