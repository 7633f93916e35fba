// Fatal faults: errors the code cannot recover from. panic() runs the process-wide fault
// handler chain, then ends the GUI thread's process with status 101, or only the calling
// thread when it is any other thread (started through spawn_detached).
// Threads: panic() may be called on any thread; install_fault_handler() at start-up, before
// other threads exist.
#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace brightpass {

struct Fault {
  std::string message;
  std::source_location location;
  // Where the call that reported the fault returns to, in the faulting code: a stack trace
  // starts at that frame, below the reporting's own. Null when not known.
  const void* return_address = nullptr;
};

using FaultHandler = std::function<void(const Fault&)>;

// The exit status of a process whose GUI thread faulted.
inline constexpr int FAULT_EXIT_STATUS = 101;

// Makes `handler` the process-wide fault handler and returns the one it replaced, so that the
// new handler can pass each fault on.
FaultHandler install_fault_handler(FaultHandler handler);

// The handler in place before any other is installed: writes the message and the location to
// standard error.
void default_fault_handler(const Fault& fault);

// Runs the fault handler chain on the calling thread and returns: for faults after which the
// app deliberately keeps running.
void report_fault(std::string message, std::source_location location = std::source_location::current());

// Runs the fault handler on the calling thread. Then, on the GUI thread, ends the process with
// FAULT_EXIT_STATUS; on any other thread, unwinds that thread only (see spawn_detached).
[[noreturn]] void panic(std::string message, std::source_location location = std::source_location::current());

// Whether the calling thread is the GUI (main) thread: the thread that ran static initialisation.
bool on_gui_thread();

// Sends uncaught C++ exceptions and std::terminate through the fault handler. Called at start-up.
void route_terminate_to_fault_handler();

// What panic() throws on a thread other than the GUI thread. Deliberately not a std::exception,
// so ordinary `catch (const std::exception&)` blocks let it pass to the thread's root.
struct ThreadEndedByFault {};

}  // namespace brightpass
