// A real child process for tests that run a program: started the same way on every platform,
// with its standard streams sent to files or pipes and its exit status read back.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brightpass::testing {

struct ChildOptions {
  std::vector<std::string> arguments;  // after the program's own name
  std::filesystem::path directory;     // empty: this process's working directory
  // The environment is this process's, without the variables named in `unset`, plus `set`.
  std::vector<std::string> unset;
  std::vector<std::pair<std::string, std::string>> set;
  // Empty: the stream is this process's. The same path for both: one file gets both streams.
  std::filesystem::path output_file;
  std::filesystem::path error_file;
  // Standard input and output as pipes to this process (then output_file is not used).
  bool pipes = false;
};

class ChildProcess {
 public:
  // Throws std::runtime_error with the system's text when the program cannot be started.
  ChildProcess(const std::filesystem::path& program, const ChildOptions& options = {});
  // Kills the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  // Waits for the end. The exit code, or 1000 + the signal's number when a signal ended it.
  int wait();
  // The exit status once the child has ended, without waiting.
  std::optional<int> exit_status();

  // With `pipes`: writes to the child's standard input, closes it, reads its output to the end.
  bool write_input(std::string_view bytes);
  void close_input();
  std::string read_output();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  std::optional<int> status_;
};

// Runs the program with these arguments and returns what it wrote to standard output.
std::string output_of(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// The name an executable file gets on this platform: "name.exe" on Windows, "name" elsewhere.
std::filesystem::path executable_name(std::string_view name);

}  // namespace brightpass::testing
