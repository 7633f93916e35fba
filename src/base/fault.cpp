#include "base/fault.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/process_end.hpp"

#if defined(_MSC_VER)
#include <intrin.h>
#define BRIGHTPASS_RETURN_ADDRESS() _ReturnAddress()
#else
#define BRIGHTPASS_RETURN_ADDRESS() __builtin_return_address(0)
#endif

namespace brightpass {

namespace {

// Static initialisation runs on the main thread, which becomes the GUI thread.
const std::thread::id gui_thread_id = std::this_thread::get_id();

std::mutex& handler_mutex() {
  static std::mutex mutex;
  return mutex;
}

FaultHandler& installed_handler() {
  static FaultHandler handler = default_fault_handler;
  return handler;
}

FaultHandler current_handler() {
  std::lock_guard lock(handler_mutex());
  return installed_handler();
}

[[noreturn]] void end_after_fault() {
  if (on_gui_thread()) {
    // Quick exit: the event loop and its objects are in an unknown state after a fault. It still
    // lets a held step finish (the update's swap of the executable), which a cut would leave
    // without an executable.
    end_process(FAULT_EXIT_STATUS);
  }
  throw ThreadEndedByFault{};
}

}  // namespace

bool on_gui_thread() { return std::this_thread::get_id() == gui_thread_id; }

FaultHandler install_fault_handler(FaultHandler handler) {
  std::lock_guard lock(handler_mutex());
  FaultHandler previous = std::move(installed_handler());
  installed_handler() = std::move(handler);
  return previous;
}

void default_fault_handler(const Fault& fault) {
  std::fprintf(stderr, "fatal fault: %s, at %s:%u\n", fault.message.c_str(), fault.location.file_name(),
               static_cast<unsigned>(fault.location.line()));
  std::fflush(stderr);
}

namespace {

void run_fault_handler(const Fault& fault) {
  if (const FaultHandler handler = current_handler()) {
    try {
      handler(fault);
    } catch (...) {
      // A failing handler must not hide the fault itself, nor how it ends.
    }
  }
}

// Not inlined, so that its return address is in the code that ended the program (the runtime's
// std::terminate, called where the exception was thrown).
[[gnu::noinline, noreturn]] void on_terminate() {
  std::string message = "uncaught exception";
  if (auto error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      message = std::string("uncaught exception: ") + e.what();
    } catch (...) {
    }
  }
  run_fault_handler(Fault{message, std::source_location::current(), BRIGHTPASS_RETURN_ADDRESS()});
  // std::terminate must not return, whichever thread it runs on.
  std::fflush(stderr);
  std::_Exit(FAULT_EXIT_STATUS);
}

}  // namespace

// These two are not inlined either: their return address is in the faulting code.
[[gnu::noinline]] void report_fault(std::string message, std::source_location location) {
  run_fault_handler(Fault{std::move(message), location, BRIGHTPASS_RETURN_ADDRESS()});
}

[[gnu::noinline]] void panic(std::string message, std::source_location location) {
  run_fault_handler(Fault{std::move(message), location, BRIGHTPASS_RETURN_ADDRESS()});
  end_after_fault();
}

void route_terminate_to_fault_handler() { std::set_terminate(on_terminate); }

}  // namespace brightpass
