/*
 * Classifies a program image by its leading magic, then walks the PE or ELF headers until one
 * field rules it out or all pass. Multi-byte fields go through one bounds-checked reader, so a
 * file cut short gives a fault instead of a read past its end. The order of the checks decides
 * which fault is reported when several apply. Two further functions turn the results into wording
 * for people.
 */
#include "functions/self_updater/executable_header.hpp"

#include <cstdint>
#include <optional>

namespace brightpass {

namespace {

// Both formats are little-endian on x86-64; a big-endian ELF file is refused before any of its
// multi-byte fields are read.
std::optional<std::uint32_t> le(std::string_view bytes, std::uint64_t at, int size) {
  // The first test keeps the subtraction from wrapping: with 64 bytes and an offset of 70, 64 - 70
  // would become a huge unsigned number and pass. Offsets can come from the file itself, so they
  // may hold any 32-bit value.
  if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(size)) return std::nullopt;
  std::uint32_t value = 0;
  // Runs from the last byte down, so the bytes 64 86 give 0x86 first and then 0x8664. The cast to
  // unsigned char stops a negative char from filling the upper bits.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
  return value;
}

constexpr std::uint16_t PE_MACHINE_AMD64 = 0x8664;
constexpr std::uint16_t PE_FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr std::uint16_t PE_FILE_DLL = 0x2000;
constexpr std::uint16_t PE32_MAGIC = 0x10b;
constexpr std::uint16_t PE32_PLUS_MAGIC = 0x20b;
constexpr std::uint16_t PE_SUBSYSTEM_WINDOWS_GUI = 2;
constexpr std::uint16_t PE_SUBSYSTEM_WINDOWS_CUI = 3;
// The subsystem field sits at the same place in PE32 and PE32+ optional headers.
constexpr std::uint64_t PE_SUBSYSTEM_OFFSET = 68;

std::expected<ExecutableFormat, ExecutableFault> pe_format(std::string_view bytes) {
  // The four bytes at 0x3c hold the file offset of the PE signature.
  const auto pe = le(bytes, 0x3c, 4);
  if (!pe) return std::unexpected(ExecutableFault::Truncated);
  const auto signature = le(bytes, *pe, 4);
  if (!signature) return std::unexpected(ExecutableFault::Truncated);
  if (*signature != 0x00004550) return std::unexpected(ExecutableFault::Unknown);  // "PE\0\0"
  // Widened to 64 bits before adding; an offset near 0xFFFFFFFF would otherwise wrap round to the
  // start of the file.
  const std::uint64_t coff = std::uint64_t{*pe} + 4;
  const auto machine = le(bytes, coff, 2);
  const auto optional_size = le(bytes, coff + 16, 2);
  const auto characteristics = le(bytes, coff + 18, 2);
  const std::uint64_t optional = coff + 20;
  const auto magic = le(bytes, optional, 2);
  // All four reads are tested here because the lines below dereference them without looking again.
  if (!machine || !optional_size || !characteristics || !magic) return std::unexpected(ExecutableFault::Truncated);
  // Tested before the magic, so an i386 PE32 file is reported as NotX64; Not64Bit is left for a
  // PE32 header that names the AMD64 machine.
  if (*machine != PE_MACHINE_AMD64) return std::unexpected(ExecutableFault::NotX64);
  if (*magic == PE32_MAGIC) return std::unexpected(ExecutableFault::Not64Bit);
  if (*magic != PE32_PLUS_MAGIC) return std::unexpected(ExecutableFault::Unknown);
  // Characteristics of 0x0022 pass, 0x2022 fails for the DLL bit, and 0x0020 fails because the
  // executable bit is missing.
  if ((*characteristics & PE_FILE_DLL) != 0 || (*characteristics & PE_FILE_EXECUTABLE_IMAGE) == 0)
    return std::unexpected(ExecutableFault::NotAProgram);
  // The subsystem must lie inside the optional header the file declares, and inside the file.
  if (*optional_size < PE_SUBSYSTEM_OFFSET + 2) return std::unexpected(ExecutableFault::Truncated);
  const auto subsystem = le(bytes, optional + PE_SUBSYSTEM_OFFSET, 2);
  if (!subsystem) return std::unexpected(ExecutableFault::Truncated);
  if (*subsystem != PE_SUBSYSTEM_WINDOWS_GUI && *subsystem != PE_SUBSYSTEM_WINDOWS_CUI)
    return std::unexpected(ExecutableFault::NotADesktopImage);
  return ExecutableFormat::WindowsX64;
}

constexpr unsigned char ELFCLASS64 = 2;
constexpr unsigned char ELFDATA2LSB = 1;
constexpr unsigned char ELFOSABI_NONE = 0;
constexpr unsigned char ELFOSABI_GNU = 3;
constexpr std::uint16_t ET_EXEC = 2;
// Position-independent executables carry this type, so it is accepted beside ET_EXEC.
constexpr std::uint16_t ET_DYN = 3;
constexpr std::uint16_t EM_X86_64 = 62;
constexpr std::size_t ELF64_HEADER_SIZE = 64;

std::expected<ExecutableFormat, ExecutableFault> elf_format(std::string_view bytes) {
  if (bytes.size() < 16) return std::unexpected(ExecutableFault::Truncated);  // e_ident
  // Class and byte order are single bytes, readable before the byte order is known. Testing the
  // class before the full 64-byte length lets a short 32-bit file, whose ELF header has only 52
  // bytes, be reported as Not64Bit rather than Truncated.
  if (static_cast<unsigned char>(bytes[4]) != ELFCLASS64) return std::unexpected(ExecutableFault::Not64Bit);
  if (static_cast<unsigned char>(bytes[5]) != ELFDATA2LSB) return std::unexpected(ExecutableFault::BigEndian);
  const auto os_abi = static_cast<unsigned char>(bytes[7]);
  if (os_abi != ELFOSABI_NONE && os_abi != ELFOSABI_GNU) return std::unexpected(ExecutableFault::OtherSystem);
  // From here the reads at 16 and 18 cannot fail, which is why their results are dereferenced
  // untested.
  if (bytes.size() < ELF64_HEADER_SIZE) return std::unexpected(ExecutableFault::Truncated);
  const auto type = le(bytes, 16, 2);
  const auto machine = le(bytes, 18, 2);
  if (*machine != EM_X86_64) return std::unexpected(ExecutableFault::NotX64);
  if (*type != ET_EXEC && *type != ET_DYN) return std::unexpected(ExecutableFault::NotAProgram);
  return ExecutableFormat::LinuxX64;
}

}  // namespace

std::expected<ExecutableFormat, ExecutableFault> executable_format_of(std::string_view bytes) {
  if (bytes.starts_with("MZ")) return pe_format(bytes);
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the \x escape.
  if (bytes.starts_with("\x7f" "ELF")) return elf_format(bytes);
  // Fewer than four bytes may be the start of a longer magic, so they count as cut short; this
  // includes empty input.
  return std::unexpected(bytes.size() < 4 ? ExecutableFault::Truncated : ExecutableFault::Unknown);
}

std::string executable_format_text(ExecutableFormat format) {
  switch (format) {
    case ExecutableFormat::WindowsX64:
      return "a Windows x86-64 program";
    case ExecutableFormat::LinuxX64:
      return "a Linux x86-64 program";
  }
  return "an unknown program";
}

std::string executable_fault_text(ExecutableFault fault) {
  switch (fault) {
    case ExecutableFault::Unknown:
      return "neither a Windows (PE) nor a Linux (ELF) program";
    case ExecutableFault::Truncated:
      return "the file ends inside its headers";
    case ExecutableFault::NotX64:
      return "a program for another processor than x86-64";
    case ExecutableFault::Not64Bit:
      return "a 32-bit program";
    case ExecutableFault::BigEndian:
      return "a big-endian program";
    case ExecutableFault::NotAProgram:
      return "a library or object file, not a program";
    case ExecutableFault::NotADesktopImage:
      return "a Windows image for drivers or firmware, not a desktop program";
    case ExecutableFault::OtherSystem:
      return "an ELF program for another system than Linux";
  }
  return "not a program";
}

}  // namespace brightpass
