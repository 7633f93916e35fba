// How the device worker waits: the pause between discovery passes and the fixed settling waits
// of an upload. Injected so that tests run in milliseconds and can check what was waited.
// Threads: a Sleeper blocks the thread that calls it; sleep_on_this_thread may be used by any
// number of threads at once.
#pragma once

#include <chrono>
#include <functional>

namespace brightpass {

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// Blocks the calling thread for `duration`.
void sleep_on_this_thread(std::chrono::milliseconds duration);

}  // namespace brightpass
