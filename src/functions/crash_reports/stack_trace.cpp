#include "functions/crash_reports/stack_trace.hpp"

#include <boost/stacktrace.hpp>
#include <charconv>
#include <cstdint>
#include <source_location>

#include "platform/code_module.hpp"

namespace brightpass {

namespace {

// A report is cut at 5999 bytes, which holds well under this many frames; resolving more would
// only slow the report down.
constexpr std::size_t MAX_FRAMES = 128;
// The reporting's own frames above the faulting one (the fault handler chain, the reporter, this
// file), looked through for the faulting frame and then left out.
constexpr std::size_t MAX_REPORTING_FRAMES = 32;

// The project's root as std::source_location records paths in this build (see crash_report.cpp).
constexpr std::string_view THIS_FILE_IN_PROJECT = "src/functions/crash_reports/stack_trace.cpp";
constexpr std::string_view THIS_FILE_AS_RECORDED = std::source_location::current().file_name();
static_assert(THIS_FILE_AS_RECORDED.ends_with(THIS_FILE_IN_PROJECT), "THIS_FILE_IN_PROJECT names this file");
constexpr std::string_view PROJECT_ROOT_AS_RECORDED =
    THIS_FILE_AS_RECORDED.substr(0, THIS_FILE_AS_RECORDED.size() - THIS_FILE_IN_PROJECT.size());

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// `path` with slashes only, its "." and empty folders dropped and each "folder/.." pair resolved:
// debug information joins the compiler's working folder to a relative path ("/w/build/../src").
std::string normalised(std::string_view path) {
  std::string text(path);
  for (char& c : text) c = c == '\\' ? '/' : c;
  std::string_view rest = text;
  std::string root;
  if (rest.starts_with('/')) {
    root = "/";
  } else if (rest.size() >= 2 && rest[1] == ':' && is_drive_letter(rest[0])) {
    root = std::string(rest.substr(0, 2)) + "/";
    rest.remove_prefix(2);
  }
  std::vector<std::string_view> folders;
  while (!rest.empty()) {
    const std::size_t end = rest.find('/');
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!folders.empty() && folders.back() != "..") {
        folders.pop_back();
      } else if (root.empty()) {
        folders.push_back(part);
      }
      continue;
    }
    folders.push_back(part);
  }
  std::string result = root;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) result += '/';
    result += folders[i];
  }
  return result;
}

bool is_absolute(std::string_view normalised_path) {
  return normalised_path.starts_with('/') || (normalised_path.size() >= 3 && normalised_path[1] == ':');
}

// The project's root as this build's debug information records it: this file's own path there,
// less its place in the project. It can differ from std::source_location's (the working folder
// joined to a relative path), and is empty when this file has no debug information.
std::string project_root_in_debug_information() {
  const std::string recorded = normalised(boost::stacktrace::frame(&capture_stack_trace).source_file());
  if (!recorded.ends_with(THIS_FILE_IN_PROJECT)) return {};
  return recorded.substr(0, recorded.size() - THIS_FILE_IN_PROJECT.size());
}

std::string hexadecimal(std::uintptr_t value) {
  char digits[2 * sizeof value];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
  return "0x" + std::string(digits, end);
}

// One frame, named as described in the header. `address` is where the frame's call returns to.
std::string describe_frame(const void* address, const std::vector<std::string_view>& project_roots) {
  const std::optional<CodeModule> module = code_module(address);
  std::string function;
  std::string file;
  std::size_t line = 0;
  if (module && module->symbols_readable) {
    // The call itself is the byte before its return address, which may already belong to the
    // next function when the call was the last instruction of its own (a call that never returns).
    const boost::stacktrace::frame call(static_cast<const char*>(address) - 1);
    function = call.name();
    file = call.source_file();
    line = call.source_line();
  }
  const std::string place = module && !module->file_name.empty()
                                ? module->file_name + "+" + hexadecimal(module->offset)
                                : hexadecimal(reinterpret_cast<std::uintptr_t>(address));
  if (!file.empty() && line != 0) {
    return (function.empty() ? place : function) + " at " + source_path_in_report(file, project_roots) + ":" +
           std::to_string(line);
  }
  return function.empty() ? place : function + " in " + place;
}

}  // namespace

std::string source_path_in_report(std::string_view recorded, const std::vector<std::string_view>& project_roots) {
  const std::string path = normalised(recorded);
  for (const std::string_view recorded_root : project_roots) {
    const std::string root = normalised(recorded_root);
    // A root that is the whole file system ("/", "C:/") would show every path whole.
    if (root.empty() || root.ends_with('/')) continue;
    if (path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/') {
      return path.substr(root.size() + 1);
    }
  }
  if (!is_absolute(path)) {
    std::string_view relative = path;
    while (relative.starts_with("../")) relative.remove_prefix(3);
    return std::string(relative);
  }
  constexpr std::string_view INCLUDE_FOLDER = "/include/";
  if (const std::size_t include = path.rfind(INCLUDE_FOLDER); include != std::string::npos) {
    return path.substr(include + INCLUDE_FOLDER.size());
  }
  return path.substr(path.rfind('/') + 1);
}

std::optional<std::string> capture_stack_trace(const void* start_at) {
  // Skip this function's own frame: without `start_at` the trace starts where the reporter asked
  // for it.
  const boost::stacktrace::stacktrace trace(1, MAX_FRAMES + MAX_REPORTING_FRAMES);
  const std::vector<boost::stacktrace::frame>& frames = trace.as_vector();
  if (frames.empty()) return std::nullopt;
  std::size_t first = 0;
  if (start_at != nullptr) {
    for (std::size_t i = 0; i < frames.size() && i <= MAX_REPORTING_FRAMES; ++i) {
      if (frames[i].address() == start_at) {
        first = i;
        break;
      }
    }
  }

  static const std::string debug_root = project_root_in_debug_information();
  const std::vector<std::string_view> project_roots{PROJECT_ROOT_AS_RECORDED, debug_root};
  std::string text;
  for (std::size_t i = first, shown = 0; i < frames.size() && shown < MAX_FRAMES; ++i, ++shown) {
    if (shown < 10) text += ' ';
    text += std::to_string(shown);
    text += "# ";
    text += describe_frame(frames[i].address(), project_roots);
    text += '\n';
  }
  return text;
}

}  // namespace brightpass
