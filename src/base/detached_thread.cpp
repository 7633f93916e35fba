#include "base/detached_thread.hpp"

#include <exception>
#include <string>
#include <thread>

#include "base/fault.hpp"

namespace brightpass {

void spawn_detached(std::function<void()> body) {
  std::thread([body = std::move(body)] {
    try {
      try {
        body();
      } catch (const ThreadEndedByFault&) {
        throw;
      } catch (const std::exception& e) {
        panic(std::string("uncaught exception: ") + e.what());
      } catch (...) {
        panic("uncaught exception");
      }
    } catch (const ThreadEndedByFault&) {
      // The fault has been reported; only this thread ends.
    }
  }).detach();
}

}  // namespace brightpass
