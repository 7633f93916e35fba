/*
 * Ends the process without running destructors or exit handlers, once the holds taken by other
 * threads are released. One mutex guards the hold count and the ending flag, and one condition
 * variable announces changes to both.
 */
#include "platform/process_end.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace brightpass {

namespace {

struct EndState {
  std::mutex mutex;
  std::condition_variable changed;
  int holds = 0;
  bool ending = false;
};

// Never destroyed: threads may still use it while the process ends.
EndState& end_state() {
  static EndState* const state = new EndState;
  return *state;
}

}  // namespace

ProcessEndHold::ProcessEndHold() {
  EndState& state = end_state();
  std::unique_lock lock(state.mutex);
  // The ending flag is never cleared, so a late hold blocks here until the process is gone. A
  // thread that has a hold must not take another, or end_process could wait forever.
  state.changed.wait(lock, [&] { return !state.ending; });
  ++state.holds;
}

ProcessEndHold::~ProcessEndHold() {
  EndState& state = end_state();
  std::lock_guard lock(state.mutex);
  --state.holds;
  state.changed.notify_all();
}

void end_process(int status) {
  std::fflush(nullptr);
  EndState& state = end_state();
  {
    std::unique_lock lock(state.mutex);
    state.ending = true;
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return state.holds == 0; });
  }
  std::_Exit(status);
}

void wait_for_process_end() {
  EndState& state = end_state();
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.ending; });
}

}  // namespace brightpass
