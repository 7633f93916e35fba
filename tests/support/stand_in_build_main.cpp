// A small program that the update tests install and run in place of the app: it prints the
// version written into it and, when that says so, records each start in a file "started"
// beside itself. The tests make builds of other versions by rewriting BUILD in a copy of this
// file (stand_in_build.hpp), so one real executable serves every platform.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/current_executable.hpp"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// "<prefix><version>" or "<prefix><version>|record", NUL-padded. Not const and with external
// linkage, so the compiler keeps it as data that a copy of this file can have rewritten.
extern "C" {
char brightpass_stand_in_build[64] = "BRIGHTPASS-STAND-IN-BUILD:0.0.0";
}

int main(int argc, char** argv) {
#ifdef _WIN32
  // The tests compare bytes: no CR before each LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc > 1 && std::string_view(argv[1]) == "--echo-input") {
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin)) {
      std::fwrite(buffer, 1, n, stdout);
      std::fflush(stdout);
    }
    return 0;
  }

  const std::string_view build(brightpass_stand_in_build, strnlen(brightpass_stand_in_build, sizeof brightpass_stand_in_build));
  const std::string_view text = build.substr(build.find(':') + 1);
  const std::string_view version = text.substr(0, text.find('|'));
  std::fwrite(version.data(), 1, version.size(), stdout);
  std::fputs("\n", stdout);

  if (text.ends_with("|record")) {
    const auto self = brightpass::current_executable_path();
    if (!self) return 2;
    std::ofstream started(self->parent_path() / "started", std::ios::binary | std::ios::app);
    started << version << ' ' << (argc > 1 ? argv[1] : "restarted") << '\n';
    if (!started.flush()) return 3;
  }
  return 0;
}
