// A small program that ends as the app does while a worker is inside a held step, for the tests
// that watch a whole process end at that moment (test_process_end):
//   process_end_driver close|fault hold <file>  a worker holds the end, then writes <file>
//   process_end_driver close|fault swap <executable> <new build>
//                                               the update's swap of <executable>, stopped
//                                               between its two moves (Windows)
// The worker says where it stands on standard output, waits there until the end has begun, and
// only then goes on; the main thread, the GUI thread, ends the process as soon as the worker
// stands there: as the app's main() does once the window has closed (close), or by a fault of
// its own (fault). So the process ends in the middle of the step unless the end waits for it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "base/detached_thread.hpp"
#include "base/fault.hpp"
#include "platform/process_end.hpp"
#include "platform/replace_executable.hpp"

namespace {

using namespace brightpass;

void say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string ending = argv[1];
  ++argv;
  --argc;
  const std::string mode = argv[1];
  std::promise<void> in_the_step;

  if (mode == "hold") {
    const std::filesystem::path file = argv[2];
    spawn_detached([&in_the_step, file] {
      const ProcessEndHold hold;
      say("holding");
      in_the_step.set_value();
      wait_for_process_end();
      std::ofstream(file, std::ios::binary) << "finished\n";
    });
  } else if (mode == "swap" && argc >= 4) {
    const std::filesystem::path executable = argv[2];
    const std::string new_build = read_file(argv[3]);
    spawn_detached([&in_the_step, executable, new_build] {
      const auto replaced = replace_executable(executable, new_build, [&in_the_step] {
        say("between moves");
        in_the_step.set_value();
        wait_for_process_end();
      });
      say(replaced ? "replaced" : "failed: " + replaced.error());
    });
  } else {
    say("unknown mode " + mode);
    return 2;
  }

  in_the_step.get_future().wait();
  if (ending == "fault") panic("fault on the GUI thread while a worker holds the end");
  // The user closes the window now: main() ends the process as the app's does.
  end_process(0);
}
