// How tests print and read the workers' news: a failure shows the kind with its fields (the
// debug form), and a test that expects a status note gets its text, or a failure naming what
// came instead.
// Threads: used on the test's own thread only.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "base/worker_news.hpp"

namespace brightpass {

// GoogleTest prints a variant through its alternatives, and a variant itself where it cannot.
inline void PrintTo(const WorkerNews& news, std::ostream* out) { *out << debug_string(news); }
inline void PrintTo(const StatusNote& news, std::ostream* out) { PrintTo(WorkerNews{news}, out); }
inline void PrintTo(const WaitBegun& news, std::ostream* out) { PrintTo(WorkerNews{news}, out); }
inline void PrintTo(const DeviceWritten& news, std::ostream* out) { PrintTo(WorkerNews{news}, out); }
inline void PrintTo(const UpdateInstalled& news, std::ostream* out) { PrintTo(WorkerNews{news}, out); }

namespace testing {

// The text the user is shown, whatever the kind: for the tests of texts and their order.
inline const std::string& text_of(const WorkerNews& news) {
  return std::visit([](const auto& kind) -> const std::string& { return kind.text; }, news);
}

// The text of news that must be a status note; any other kind fails the test.
inline std::string note_text_of(const WorkerNews& news) {
  if (const auto* status = std::get_if<StatusNote>(&news)) return status->text;
  ADD_FAILURE() << "expected a status note, got " << debug_string(news);
  return {};
}

}  // namespace testing
}  // namespace brightpass
