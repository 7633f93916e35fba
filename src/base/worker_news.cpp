#include "base/worker_news.hpp"

#include "base/debug_text.hpp"
#include "base/overloaded.hpp"

namespace brightpass {

std::string debug_string(const WorkerNews& news) {
  const auto form = [](const char* kind, const std::string& text, const std::string& detail = {}) {
    return std::string(kind) + "(" + debug_quoted(text) + (detail.empty() ? "" : ", " + detail) + ")";
  };
  return std::visit(
      overloaded{
          [&](const StatusNote& n) { return form("StatusNote", n.text); },
          [&](const WaitBegun& n) {
            return form("WaitBegun", n.text, n.length ? std::to_string(n.length->count()) + "ms" : std::string());
          },
          [&](const DeviceWritten& n) { return form("DeviceWritten", n.text, n.first ? "first" : "further"); },
          [&](const UpdateInstalled& n) { return form("UpdateInstalled", n.text); },
      },
      news);
}

}  // namespace brightpass
