// Lets a test program that ends with std::_Exit wait first until a detached thread is gone for
// good. Under wine a process ended while one of its threads is still ending (past its last line
// of code, in the loader's thread detach) can hang in its own end; elsewhere such an end is safe,
// and waiting does nothing.
// Threads: note_this_thread on the thread that ends, wait on another one.
#pragma once

namespace brightpass::testing {

class ThreadEnd {
 public:
  ThreadEnd() = default;
  ~ThreadEnd();
  ThreadEnd(const ThreadEnd&) = delete;
  ThreadEnd& operator=(const ThreadEnd&) = delete;

  // Notes the calling thread, once.
  void note_this_thread();
  // Returns once the noted thread has ended; at once when none was noted.
  void wait();

 private:
  void* thread_ = nullptr;
};

}  // namespace brightpass::testing
