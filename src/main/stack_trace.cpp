#include "main/stack_trace.hpp"

#include <boost/stacktrace.hpp>

namespace brightpass {

namespace {

// A report is cut at 5999 bytes, which holds well under this many frames; resolving more would
// only slow the report down.
constexpr std::size_t MAX_FRAMES = 128;

}  // namespace

std::optional<std::string> capture_stack_trace() {
  // Skip this function's own frame: the trace starts where the reporter asked for it.
  const boost::stacktrace::stacktrace trace(1, MAX_FRAMES);
  if (trace.empty()) return std::nullopt;
  return boost::stacktrace::to_string(trace);
}

}  // namespace brightpass
