// The end of the process while other threads may still run (device workers, the update
// installer): they end with it, unfinished and without notice, except inside a step that holds a
// ProcessEndHold, which the end lets finish first. Such a step is short and waits on no other
// thread: the two moves that swap the executable on Windows, between which no file stands at
// the executable's path.
// Threads: any; end_process never from a thread that holds a hold (it would wait for itself).
#pragma once

namespace brightpass {

// While one exists, end_process waits. Holds of different threads may overlap; a thread takes
// one at a time. One asked for once the end has begun is never granted: its thread waits until
// the process has ended.
class ProcessEndHold {
 public:
  ProcessEndHold();
  ~ProcessEndHold();
  ProcessEndHold(const ProcessEndHold&) = delete;
  ProcessEndHold& operator=(const ProcessEndHold&) = delete;
};

// Flushes the C streams, waits until no hold is left, and ends the process with `status` at
// once: no exit handlers and no static destructors, which would pull things from under the
// threads that still run.
[[noreturn]] void end_process(int status);

// Blocks until end_process has been called. A step that holds a hold and calls this is cut in
// its middle by the end as closely as it can be; tests use it to show that the end waits.
void wait_for_process_end();

}  // namespace brightpass
