// Starts the app's background threads (device workers, the update installer). Nobody joins
// them; they end with the process. A fault inside one ends that thread only.
// Threads: any thread may call it.
#pragma once

#include <functional>

namespace brightpass {

void spawn_detached(std::function<void()> body);

}  // namespace brightpass
