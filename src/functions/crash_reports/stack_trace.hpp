// Stack traces of the calling thread for crash reports (Boost.Stacktrace), fit to be sent to the
// maker: they name no folder of the machine that built the app or of the one that runs it.
// Threads: any thread; describes the thread that calls it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brightpass {

// The calling thread's stack, one frame a line, innermost first, from the frame that
// `start_at` returns into (the code that reported a fault; see Fault::return_address) when it
// is on the stack, else from the caller of this function; nothing where this build or platform
// cannot take one. A frame reads "<n># <function> at <source>:<line>" where its symbols are
// known, else "<n># <module>+0x<offset>" (with " <function> in " before the module where only
// the name is known); sources are shown as source_path_in_report shows them.
std::optional<std::string> capture_stack_trace(const void* start_at = nullptr);

// A source file's path as a build recorded it (in debug information or
// std::source_location), as a report shows it: from the project's root for the project's own
// files ("src/base/fault.cpp"), where `project_roots` are the project's root as recorded (any
// of them may be empty); already relative paths as recorded, without leading "../"; a library's
// header from its own folder, after the last "include" folder ("c++/12/bits/std_function.h",
// "boost/stacktrace/frame.hpp"); any other absolute path as its file name alone. Windows'
// backslashes read as slashes.
std::string source_path_in_report(std::string_view recorded, const std::vector<std::string_view>& project_roots);

}  // namespace brightpass
