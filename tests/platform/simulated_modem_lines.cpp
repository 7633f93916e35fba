#include "simulated_modem_lines.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace brightpass::testing {

namespace {

SimulatedModemLines& state() {
  static SimulatedModemLines lines;
  return lines;
}

bool is_modem_line_request(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

bool is_simulated(int fd) {
  struct stat status {};
  return state().terminal != 0 && fstat(fd, &status) == 0 && status.st_rdev == state().terminal;
}

int answer(int fd, unsigned long request, int* bits) {
  SimulatedModemLines& lines = state();
  if (request == TIOCMGET) {
    *bits = lines.lines;
    return 0;
  }
  const int before = lines.lines;
  if (request == TIOCMSET) lines.lines = *bits;
  if (request == TIOCMBIS) lines.lines |= *bits;
  if (request == TIOCMBIC) lines.lines &= ~*bits;
  struct termios settings {};
  tcgetattr(fd, &settings);  // a direct system call in glibc: does not come back here
  if (lines.lines != before) lines.changes.push_back({lines.lines, cfgetospeed(&settings)});
  return 0;
}

}  // namespace

void simulate_modem_lines(dev_t terminal, int lines) { state() = SimulatedModemLines{terminal, lines, {}}; }

const SimulatedModemLines& simulated_modem_lines() { return state(); }

void stop_simulating_modem_lines() { state() = SimulatedModemLines{}; }

}  // namespace brightpass::testing

// Takes the place of the C library's ioctl() for the whole test executable, libserialport
// included (the executable's definition comes first in symbol lookup).
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  const long result = syscall(SYS_ioctl, fd, request, argument);
  const int error = errno;
  if (result == -1 && error == ENOTTY && brightpass::testing::is_modem_line_request(request) &&
      brightpass::testing::is_simulated(fd)) {
    return brightpass::testing::answer(fd, request, static_cast<int*>(argument));
  }
  errno = error;
  return static_cast<int>(result);
}
