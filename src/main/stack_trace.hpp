// Stack traces of the calling thread for crash reports (Boost.Stacktrace).
// Threads: any thread; describes the thread that calls it.
#pragma once

#include <optional>
#include <string>

namespace brightpass {

// The calling thread's stack, one frame a line, innermost first; nothing where this build or
// platform cannot take one.
std::optional<std::string> capture_stack_trace();

}  // namespace brightpass
