// Modem-control lines for one pseudo-terminal, so that the real libserialport adapter can open
// it as if it were a device's USB serial port. A pseudo-terminal has no DTR or RTS: the kernel
// refuses TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC on it, and libserialport will not open a port
// without them. This test executable defines ioctl() itself; every request goes to the kernel,
// and only the refused modem-line requests on the simulated terminal are answered here, each
// change recorded with the line speed it happened at.
// Threads: the test's own thread only.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <vector>

namespace brightpass::testing {

struct ModemLineChange {
  int lines_after;  // TIOCM_DTR | TIOCM_RTS bits
  speed_t speed;    // the terminal's output speed when the lines changed
};

struct SimulatedModemLines {
  dev_t terminal = 0;  // the pseudo-terminal's device number; 0 for none
  int lines = 0;
  std::vector<ModemLineChange> changes;
};

// Starts simulating the lines of `terminal` (a device number), beginning at `lines`; the previous
// simulation, if any, is dropped.
void simulate_modem_lines(dev_t terminal, int lines);
// What happened to the simulated lines so far.
const SimulatedModemLines& simulated_modem_lines();
void stop_simulating_modem_lines();

}  // namespace brightpass::testing
