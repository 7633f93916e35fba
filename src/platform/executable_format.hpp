// The kinds of program an update can carry, and which of them this build is. An update replaces
// the running executable, so it must be a program of this system and processor: anything else
// would leave an installation that no longer starts.
// Threads: any thread.
#pragma once

#include <optional>

namespace brightpass {

enum class ExecutableFormat {
  WindowsX64,  // PE32+, machine AMD64, a GUI or console program (not a DLL)
  LinuxX64     // ELF64 little-endian, machine x86-64, a program (ET_EXEC or a PIE)
};

// The format of this build's own executable; nothing where no update is ever made for this
// system or processor, so that every update is refused there.
std::optional<ExecutableFormat> own_executable_format();

}  // namespace brightpass
