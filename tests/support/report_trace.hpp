// Reads the stack trace part of a crash report, for the tests that check what it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brightpass::testing {

// The lines after the report's first one: its stack trace, one frame a line.
inline std::vector<std::string> trace_lines(std::string_view report) {
  std::vector<std::string> lines;
  std::size_t start = report.find('\n');
  while (start != std::string_view::npos && start + 1 < report.size()) {
    const std::size_t end = report.find('\n', start + 1);
    lines.emplace_back(report.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    start = end;
  }
  return lines;
}

// What a frame line names of a machine's folders ("" when nothing): a source path that is not
// relative to the project or to a library's own folder, or a module named with its folder.
inline std::string folder_named_in_frame(std::string_view line) {
  if (line.find('\\') != std::string_view::npos) return "a backslash";
  std::string_view rest = line;
  if (const std::size_t at = line.rfind(" at "); at != std::string_view::npos) {
    const std::string_view source = line.substr(at + 4, line.rfind(':') - at - 4);
    if (source.starts_with('/') || source.starts_with("../")) return "the source " + std::string(source);
    if (source.find(':') != std::string_view::npos) return "the drive of " + std::string(source);
    rest = line.substr(0, at);
  }
  // "<function> in <module>+0x<offset>", or "<module>+0x<offset>" alone.
  std::string_view module = rest.substr(rest.find("# ") == std::string_view::npos ? 0 : rest.find("# ") + 2);
  if (const std::size_t in = rest.rfind(" in "); in != std::string_view::npos) module = rest.substr(in + 4);
  module = module.substr(0, module.rfind("+0x"));
  if (module.find('/') != std::string_view::npos) return "the module " + std::string(module);
  return {};
}

}  // namespace brightpass::testing
