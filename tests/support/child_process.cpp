/*
 * Starts a program with chosen arguments, environment, directory and standard streams, once with
 * the Windows API and once with posix_spawn. The constructor does all the setup, closes the
 * child's ends of the streams in this process and throws if the start fails. After that the caller
 * may write input, close it, read the output to its end and wait. running() and wait() both store
 * the exit status in status_, which later calls answer from. The destructor kills a child that is
 * still running and waits for it, so none outlives its object.
 */
#include "child_process.hpp"

#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/utf16_windows.hpp"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// POSIX leaves it to the program to declare this variable.
extern char** environ;
#endif

namespace brightpass::testing {

namespace {

// Tells whether an inherited "NAME=value" entry is to be left out. The '=' must follow the name
// directly, so PATH does not match "PATHEXT=x"; the size check keeps that index in range. Names
// about to be set are left out too, so the new value does not stand beside the old one.
bool is_unset(std::string_view entry, const ChildOptions& options) {
  for (const auto& name : options.unset) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') return true;
  }
  for (const auto& [name, value] : options.set) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') return true;
  }
  return false;
}

}  // namespace

#ifdef _WIN32

namespace {

[[noreturn]] void fail(std::string_view what, DWORD code = GetLastError()) {
  throw std::runtime_error(std::string(what) + ": " + std::system_category().message(static_cast<int>(code)));
}

// One argument as the C runtime's command-line parser reads it back.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An empty argument has to be written as "" or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  // Backslashes are special to the parser only in front of a quote, so each run is counted before
  // it is written. In front of a quote it is doubled and one more escapes the quote: a\"b becomes
  // "a\\\"b". In front of other characters it stays as it is.
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      // The closing quote follows, so the run is doubled to keep it from being escaped: "a b\"
      // would not end, "a b\\" does.
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

// Creates or empties the file and returns a handle the child can inherit. The sharing flags let
// others read, write or delete the file while the child still has it open.
HANDLE inheritable_file(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            &attributes, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("cannot create " + path.string());
  return file;
}

// Setting the handle to null makes a second call harmless, for instance close_input() and then the
// destructor.
void close(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE input = nullptr;   // our end of the child's standard input
  HANDLE output = nullptr;  // our end of the child's standard output
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
  std::wstring command_line;
  append_quoted(command_line, program.wstring());
  for (const auto& argument : options.arguments) append_quoted(command_line, utf16_from_utf8(argument));

  // The block is a run of entries that each end in a NUL, with one more NUL after the last.
  std::wstring environment;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      if (!is_unset(utf8_from_utf16(entry), options)) environment.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : options.set) environment.append(utf16_from_utf8(name + "=" + value)).push_back(L'\0');
  environment.push_back(L'\0');

  // Every handle the child gets is made inheritable for it, and only those are closed here.
  HANDLE child_input = nullptr, child_output = nullptr, child_error = nullptr;
  std::vector<HANDLE> to_close;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  if (options.pipes) {
    if (!CreatePipe(&child_input, &handles_->input, &attributes, 0)) fail("CreatePipe");
    if (!CreatePipe(&handles_->output, &child_output, &attributes, 0)) fail("CreatePipe");
    // CreatePipe made both ends inheritable. If the child got a copy of our writing end, its input
    // would not end when close_input() closes ours.
    SetHandleInformation(handles_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);
    to_close = {child_input, child_output};
  } else if (!options.output_file.empty()) {
    child_output = inheritable_file(options.output_file);
    to_close.push_back(child_output);
  }
  if (!options.error_file.empty()) {
    // Both streams share one handle and so one file position. Opening the file twice would let
    // them write over each other.
    if (options.error_file == options.output_file && !options.pipes) {
      child_error = child_output;
    } else {
      child_error = inheritable_file(options.error_file);
      to_close.push_back(child_error);
    }
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // With STARTF_USESTDHANDLES all three handles are taken from here, so a stream without
  // redirection is given this process's own.
  startup.hStdInput = child_input ? child_input : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = child_output ? child_output : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = child_error ? child_error : GetStdHandle(STD_ERROR_HANDLE);

  PROCESS_INFORMATION process{};
  const std::wstring directory = options.directory.wstring();
  // CreateProcessW may write into the command line, so it gets the string's own buffer. TRUE lets
  // the child inherit the handles prepared above.
  const BOOL created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                     CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                     directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  // Read at once, because the CloseHandle calls below may change the last error.
  const DWORD error = GetLastError();
  // Our copy of the child's output end must go, or read_output() would wait forever for the pipe
  // to end.
  for (HANDLE handle : to_close) CloseHandle(handle);
  if (!created) {
    close(handles_->input);
    close(handles_->output);
    fail("cannot start " + program.string(), error);
  }
  CloseHandle(process.hThread);
  handles_->process = process.hProcess;
}

ChildProcess::~ChildProcess() {
  if (running()) TerminateProcess(handles_->process, 1);
  // TerminateProcess only starts the ending; the wait makes sure the process is gone before its
  // handles are closed.
  if (handles_->process) WaitForSingleObject(handles_->process, INFINITE);
  close(handles_->input);
  close(handles_->output);
  close(handles_->process);
}

bool ChildProcess::running() {
  if (status_) return false;
  // A timeout of zero asks for the state without blocking.
  if (WaitForSingleObject(handles_->process, 0) != WAIT_OBJECT_0) return true;
  DWORD code = 0;
  GetExitCodeProcess(handles_->process, &code);
  status_ = static_cast<int>(code);
  return false;
}

int ChildProcess::wait() {
  if (!status_) {
    WaitForSingleObject(handles_->process, INFINITE);
    // The process has ended, so this call fetches its exit code into status_.
    running();
  }
  return *status_;
}

// One write may take only part of the bytes, so the rest is offered again. False means that a
// write failed, possibly after some bytes had gone through.
bool ChildProcess::write_input(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handles_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

void ChildProcess::close_input() { close(handles_->input); }

// Blocks until every writing end of the pipe is closed; ReadFile then fails and the loop ends.
std::string ChildProcess::read_output() {
  std::string output;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(handles_->output, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
  return output;
}

std::filesystem::path executable_name(std::string_view name) { return std::string(name) + ".exe"; }

#else

namespace {

// The default reads errno at the call. posix_spawn returns its error instead of setting errno, so
// that caller passes the code itself.
[[noreturn]] void fail(std::string_view what, int code = errno) {
  throw std::runtime_error(std::string(what) + ": " + std::generic_category().message(code));
}

void close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct ChildProcess::Handles {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
  // The char pointers below point into these strings, so the vector must be complete before they
  // are taken and must outlive the spawn. The program's path comes first, as argv[0].
  std::vector<std::string> arguments{program.string()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!is_unset(*entry, options)) variables.emplace_back(*entry);
  }
  for (const auto& [name, value] : options.set) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int child_input = -1, child_output = -1;
  if (options.pipes) {
    int in[2], out[2];
    // O_CLOEXEC closes the original descriptors when the child starts its program. The copies that
    // dup2 makes on standard input and output do not carry the flag and stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
    child_input = in[0];
    handles_->input = in[1];
    handles_->output = out[0];
    child_output = out[1];
    posix_spawn_file_actions_adddup2(&actions, child_input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, child_output, STDOUT_FILENO);
  } else if (!options.output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!options.error_file.empty()) {
    if (options.error_file == options.output_file && !options.pipes) {
      // File actions run in the order they were added, so standard output already leads to the
      // file here and the two share one position.
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.error_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
  }
  // Added after the files are opened, so their relative paths are resolved in this process's
  // directory and not in the child's.
  if (!options.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  const int spawned = ::posix_spawn(&handles_->pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. While ours of the output end stayed open, read_output() would
  // not see the end.
  close(child_input);
  close(child_output);
  if (spawned != 0) {
    close(handles_->input);
    close(handles_->output);
    handles_->pid = -1;
    fail("cannot start " + program.string(), spawned);
  }
}

ChildProcess::~ChildProcess() {
  if (running()) {
    ::kill(handles_->pid, SIGKILL);
    // Collects the killed child's status, so that no zombie remains.
    wait();
  }
  close(handles_->input);
  close(handles_->output);
}

bool ChildProcess::running() {
  // Once waitpid has collected the child, its pid may belong to another process, so a stored
  // status is answered without asking again.
  if (status_ || handles_->pid < 0) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs.
  if (::waitpid(handles_->pid, &status, WNOHANG) != handles_->pid) return true;
  // Exit codes go up to 255, so adding 1000 keeps deaths by signal apart: SIGKILL, 9, gives 1009.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return false;
}

int ChildProcess::wait() {
  if (!status_) {
    int status = 0;
    // A signal handled in this process can interrupt the wait, which then starts over.
    while (::waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  return *status_;
}

bool ChildProcess::write_input(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(handles_->input, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ChildProcess::close_input() { close(handles_->input); }

std::string ChildProcess::read_output() {
  std::string output;
  char buffer[4096];
  // A result of 0 means that all writing ends are closed. An interrupted read is repeated; another
  // error ends the loop with what has been read so far.
  for (ssize_t n; (n = ::read(handles_->output, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return output;
}

std::filesystem::path executable_name(std::string_view name) { return std::string(name); }

#endif

// Polls first, so the result is empty only as long as the child has not been found to have ended.
std::optional<int> ChildProcess::exit_status() {
  running();
  return status_;
}

// The input is closed first, so a program that reads it sees its end at once. The output is read
// before the wait, because a child that has filled the pipe would block and not exit. The exit
// status is not reported, and standard error is not captured.
std::string output_of(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  ChildProcess child(program, {.arguments = arguments, .pipes = true});
  child.close_input();
  std::string output = child.read_output();
  child.wait();
  return output;
}

}  // namespace brightpass::testing
