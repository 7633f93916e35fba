// Which loaded module (the executable or a shared library) holds a code address: stack traces
// name code whose symbols they cannot read by its module's file name and an offset into it.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brightpass {

struct CodeModule {
  // The module's file name without its folder ("Qt6Core.dll", "libc.so.6"): where a program is
  // installed says nothing about the fault, and may name the user.
  std::string file_name;
  // The address less the module's load address: the same in every run, whatever the system's
  // address layout.
  std::uintptr_t offset = 0;
  // Whether this build's stack trace reader reads the module's symbols, so that the name it gives
  // for an address in it can be trusted. On Windows it reads the executable's own only (and names
  // an address in a DLL after some unrelated symbol of the executable); elsewhere it reads every
  // loaded module's.
  bool symbols_readable = false;
};

// Nothing when no loaded module holds `address`.
std::optional<CodeModule> code_module(const void* address);

}  // namespace brightpass
