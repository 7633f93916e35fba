// The description of a std::error_code as UTF-8, for texts the user reads.
// Threads: any.
#pragma once

#include <string>
#include <system_error>

namespace brightpass {

// Windows: a system error (std::filesystem reports Windows' own codes so) in the user's
// language, converted from the wide text; the standard library's own text is in the ANSI code
// page, which on a French or German Windows is not UTF-8. Every other error, and every error
// elsewhere: error.message().
std::string error_code_text(const std::error_code& error);

}  // namespace brightpass
