/*
 * Empty versions for platforms where a thread's end needs no waiting.
 */
#include "thread_end.hpp"

namespace brightpass::testing {

ThreadEnd::~ThreadEnd() = default;
void ThreadEnd::note_this_thread() {}
void ThreadEnd::wait() {}

}  // namespace brightpass::testing
