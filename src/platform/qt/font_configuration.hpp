// Reading the system's font configuration ahead of the first text the window shows.
// Threads: call and join on the GUI thread; the work runs on a thread of its own.
#pragma once

#include <thread>

namespace brightpass {

// Starts reading the font configuration (on Linux, fontconfig's files and caches: the largest
// single step before the first frame, and one that needs nothing else) on a thread of its own,
// so that it runs beside the toolkit's own start. Join the thread before the first text is laid
// out or shown: the toolkit would otherwise read the configuration a second time beside it.
// Where the toolkit reads no such configuration, no thread is started.
std::jthread read_font_configuration_ahead();

}  // namespace brightpass
