// Whether two builds of one Windows program give the same stack trace answers: for every address
// of the first one's code, the function name, source file and line that libbacktrace gives from
// each file, taken as Boost.Stacktrace takes them (the last file and line of its answers, the
// symbol table's name over the debug information's). The shipped executable keeps only part of
// the linker's debug information (tools/shrink_debug_info.py); this checks that what it dropped
// changes no crash report.
//
//   same_trace_answers FULL.exe SHIPPED.exe
//
// Exit status 0 when every address gets the same answers, 1 when one does not (the first few are
// listed) or a file cannot be read, 2 on wrong use.
#include <backtrace.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Answer {
  std::string function;
  std::string file;
  int line = 0;
  bool operator==(const Answer&) const = default;
};

struct Code {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

std::uint32_t read32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::uint16_t read16(const std::string& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Where the .text section of a PE32+ file is, as libbacktrace reads the file: placed where the
// running program itself was loaded, since libbacktrace reads the running program's own file.
std::optional<Code> code_of(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return std::nullopt;
  const std::size_t pe = read32(bytes, 0x3c);
  if (pe + 24 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
  const std::size_t sections = read16(bytes, pe + 6);
  const std::size_t optional = pe + 24;
  const std::size_t optional_size = read16(bytes, pe + 20);
  if (optional + 32 > bytes.size() || read16(bytes, optional) != 0x20b) return std::nullopt;
  const auto loaded_at = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t at = optional + optional_size + 40 * i;
    if (at + 40 > bytes.size()) return std::nullopt;
    if (bytes.compare(at, 8, std::string(".text\0\0\0", 8)) == 0) {
      const std::uintptr_t start = loaded_at + read32(bytes, at + 12);
      return Code{start, start + read32(bytes, at + 8)};
    }
  }
  return std::nullopt;
}

struct Reader {
  backtrace_state* state = nullptr;
  std::string first_error;

  // What the callbacks share: libbacktrace hands the answer and the errors the same pointer.
  struct Asking {
    Reader* reader;
    Answer answer;
  };

  explicit Reader(const char* path) {
    Asking creating{this, {}};
    state = backtrace_create_state(path, 0, &Reader::error, &creating);
  }

  static void error(void* data, const char* message, int errnum) {
    Reader* reader = static_cast<Asking*>(data)->reader;
    if (reader->first_error.empty()) {
      reader->first_error = message + (errnum > 0 ? ": " + std::string(std::strerror(errnum)) : std::string());
    }
  }

  // As boost/stacktrace/detail/libbacktrace_impls.hpp asks: file and line from every answer of
  // backtrace_pcinfo (a file only where one is named), the name from the last, then the symbol
  // table's name where it has one.
  Answer answer(std::uintptr_t pc) {
    Asking asking{this, {}};
    backtrace_pcinfo(
        state, pc,
        [](void* data, std::uintptr_t, const char* file, int line, const char* function) {
          Answer& out = static_cast<Asking*>(data)->answer;
          if (file != nullptr) out.file = file;
          if (function != nullptr) out.function = function;
          out.line = line;
          return 0;
        },
        &Reader::error, &asking);
    backtrace_syminfo(
        state, pc,
        [](void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
          if (symbol != nullptr) static_cast<Asking*>(data)->answer.function = symbol;
        },
        &Reader::error, &asking);
    return asking.answer;
  }
};

void print(const char* which, const Answer& a) {
  std::printf("    %s: %s at %s:%d\n", which, a.function.c_str(), a.file.c_str(), a.line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: same_trace_answers FULL.exe SHIPPED.exe\n");
    return 2;
  }
  const std::optional<Code> code = code_of(argv[1]);
  const std::optional<Code> shipped_code = code_of(argv[2]);
  if (!code || !shipped_code) {
    std::printf("FAILED: no .text section in %s\n", code ? argv[2] : argv[1]);
    return 1;
  }
  if (code->start != shipped_code->start || code->end != shipped_code->end) {
    std::printf("FAILED: the two files' code is not at the same addresses\n");
    return 1;
  }
  Reader full(argv[1]);
  Reader shipped(argv[2]);

  std::size_t differing = 0;
  std::size_t with_line = 0;
  std::size_t named = 0;
  for (std::uintptr_t pc = code->start; pc < code->end; ++pc) {
    const Answer expected = full.answer(pc);
    const Answer actual = shipped.answer(pc);
    if (!expected.file.empty() && expected.line != 0) ++with_line;
    if (!expected.function.empty()) ++named;
    if (actual == expected) continue;
    if (++differing <= 10) {
      std::printf("FAILED: different answers for 0x%llx\n", static_cast<unsigned long long>(pc));
      print("full   ", expected);
      print("shipped", actual);
    }
  }
  const std::size_t total = code->end - code->start;
  std::printf("%zu code addresses: %zu named, %zu with a file and line, %zu answered differently\n", total, named,
              with_line, differing);
  if (!full.first_error.empty()) std::printf("libbacktrace, full file: %s\n", full.first_error.c_str());
  if (!shipped.first_error.empty()) std::printf("libbacktrace, shipped file: %s\n", shipped.first_error.c_str());
  // Equal answers say nothing when neither file gave any: the full file's debug information must
  // have been read. Code compiled without any (the C runtime's, GoogleTest's, libcurl's) has
  // names but no lines; the project's own is more than a quarter of every program checked.
  if (with_line < total / 4 || named < total / 2) {
    std::printf("FAILED: the full file answers for too few addresses; was its debug information read?\n");
    return 1;
  }
  return differing == 0 ? 0 : 1;
}
