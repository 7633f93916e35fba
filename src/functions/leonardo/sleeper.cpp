/*
 * Waits through the standard library, which may sleep longer than asked.
 */
#include "functions/leonardo/sleeper.hpp"

#include <thread>

namespace brightpass {

void sleep_on_this_thread(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace brightpass
