// The headers of programs of either kind, as small files made in the test: a Windows x86-64
// program (PE32+) and a Linux x86-64 program (ELF64), each with every field that decides its
// kind open to change, so a test can make the near misses (a DLL, a 32-bit program, …).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "test_platform.hpp"

namespace brightpass::testing {

inline void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

struct PeFields {
  std::uint16_t machine = 0x8664;           // AMD64
  std::uint16_t characteristics = 0x0022;   // executable image, large address aware
  std::uint16_t magic = 0x20b;              // PE32+
  std::uint16_t subsystem = 2;              // Windows GUI
  std::uint16_t optional_header_size = 240;
};

inline constexpr std::size_t PE_HEADER_AT = 0x40;
inline constexpr std::size_t PE_OPTIONAL_AT = PE_HEADER_AT + 24;

// A DOS stub pointing at the PE header, the COFF header and the optional header, no sections.
inline std::string pe_program(const PeFields& f = {}) {
  std::string b(0x200, '\0');
  b[0] = 'M', b[1] = 'Z';
  put_le(b, 0x3c, PE_HEADER_AT, 4);
  b.replace(PE_HEADER_AT, 4, std::string("PE\0\0", 4));
  put_le(b, PE_HEADER_AT + 4, f.machine, 2);
  put_le(b, PE_HEADER_AT + 20, f.optional_header_size, 2);
  put_le(b, PE_HEADER_AT + 22, f.characteristics, 2);
  put_le(b, PE_OPTIONAL_AT, f.magic, 2);
  put_le(b, PE_OPTIONAL_AT + 68, f.subsystem, 2);
  return b;
}

struct ElfFields {
  unsigned char elf_class = 2;  // ELFCLASS64
  unsigned char data = 1;       // ELFDATA2LSB
  unsigned char os_abi = 0;     // System V
  std::uint16_t type = 3;       // ET_DYN, as a position-independent program is
  std::uint16_t machine = 62;   // EM_X86_64
};

// The 64-byte ELF header and some bytes after it.
inline std::string elf_program(const ElfFields& f = {}) {
  std::string b(0x100, '\0');
  b.replace(0, 4, "\x7f" "ELF");
  b[4] = static_cast<char>(f.elf_class);
  b[5] = static_cast<char>(f.data);
  b[6] = 1;  // EV_CURRENT
  b[7] = static_cast<char>(f.os_abi);
  put_le(b, 16, f.type, 2);
  put_le(b, 18, f.machine, 2);
  put_le(b, 20, 1, 4);  // e_version
  put_le(b, 52, 64, 2);  // e_ehsize
  return b;
}

// A program of the other system the tests run on: what this build must never install.
inline std::string program_of_the_other_system() { return ON_WINDOWS ? elf_program() : pe_program(); }

}  // namespace brightpass::testing
