// What kind of program a build's bytes are, read from their headers: a Windows x86-64 program
// (PE32+) or a Linux x86-64 program (ELF64). The app refuses an update that is not a program of
// its own kind, and the release command refuses to sign one that is not the kind it was asked
// for. Only the headers are read; nothing is loaded or run.
// Threads: any thread; pure functions.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/executable_format.hpp"

namespace brightpass {

// Why bytes are not a program of either kind.
enum class ExecutableFault {
  Unknown,          // neither a PE ("MZ" … "PE\0\0") nor an ELF file
  Truncated,        // the headers end before the fields that decide
  NotX64,           // made for another processor (i386, ARM64 …)
  Not64Bit,         // PE32 or ELFCLASS32
  BigEndian,        // ELFDATA2MSB
  NotAProgram,      // a DLL, a relocatable object, a core file …
  NotADesktopImage, // a PE image for drivers, EFI or another subsystem
  OtherSystem       // an ELF file for another system than Linux (its OS/ABI byte)
};

// The kind of program `bytes` are, or why they are neither kind.
std::expected<ExecutableFormat, ExecutableFault> executable_format_of(std::string_view bytes);

// "a Windows x86-64 program", "a Linux x86-64 program".
std::string executable_format_text(ExecutableFormat format);

// A short description of the fault, for the maker ("a 32-bit program").
std::string executable_fault_text(ExecutableFault fault);

}  // namespace brightpass
