/*
 * Keeps a real handle to the noted thread, which wait() blocks on and the destructor closes.
 */
#include <windows.h>

#include "thread_end.hpp"

namespace brightpass::testing {

ThreadEnd::~ThreadEnd() {
  if (thread_ != nullptr) CloseHandle(thread_);
}

void ThreadEnd::note_this_thread() {
  HANDLE thread = nullptr;
  // GetCurrentThread gives a pseudo handle meaning whichever thread uses it, hence the duplicate.
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0)) {
    thread_ = thread;
  }
}

void ThreadEnd::wait() {
  if (thread_ != nullptr) WaitForSingleObject(thread_, INFINITE);
}

}  // namespace brightpass::testing
