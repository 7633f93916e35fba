// The reading of a program's headers that decides whether an update is a program of this
// system: any bytes, as a signed package could carry them.
//
// Invariant: bytes read as a Windows x86-64 program have, read again here field by field, the
// MZ and PE signatures, machine AMD64, a PE32+ optional header long enough for its subsystem,
// the executable-image flag without the DLL flag, and the GUI or console subsystem; bytes read
// as a Linux x86-64 program have the ELF signature, ELFCLASS64, ELFDATA2LSB, a System V or GNU
// OS/ABI, machine x86-64 and type ET_EXEC or ET_DYN in a whole 64-byte header. A prefix of the
// bytes is read as the same kind or as none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "functions/self_updater/executable_header.hpp"
#include "fuzz_check.hpp"

namespace {

std::uint64_t field(std::string_view b, std::uint64_t at, int size) {
  FUZZ_CHECK(at + static_cast<std::uint64_t>(size) <= b.size());
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[at + static_cast<std::uint64_t>(i)]);
  return value;
}

void check_windows(std::string_view b) {
  FUZZ_CHECK(b.starts_with("MZ"));
  const std::uint64_t pe = field(b, 0x3c, 4);
  FUZZ_CHECK(field(b, pe, 4) == 0x00004550);
  FUZZ_CHECK(field(b, pe + 4, 2) == 0x8664);
  const std::uint64_t optional_size = field(b, pe + 20, 2);
  const std::uint64_t characteristics = field(b, pe + 22, 2);
  FUZZ_CHECK((characteristics & 0x0002) != 0 && (characteristics & 0x2000) == 0);
  FUZZ_CHECK(field(b, pe + 24, 2) == 0x20b);
  FUZZ_CHECK(optional_size >= 70);
  const std::uint64_t subsystem = field(b, pe + 24 + 68, 2);
  FUZZ_CHECK(subsystem == 2 || subsystem == 3);
}

void check_linux(std::string_view b) {
  FUZZ_CHECK(b.size() >= 64 && b.starts_with("\x7f" "ELF"));
  FUZZ_CHECK(b[4] == 2 && b[5] == 1 && (b[7] == 0 || b[7] == 3));
  FUZZ_CHECK(field(b, 18, 2) == 62);
  const std::uint64_t type = field(b, 16, 2);
  FUZZ_CHECK(type == 2 || type == 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto format = brightpass::executable_format_of(bytes);
  if (!format) return 0;
  if (*format == brightpass::ExecutableFormat::WindowsX64) {
    check_windows(bytes);
  } else {
    check_linux(bytes);
  }
  for (std::size_t cut = 0; cut < size; cut += 1 + cut / 4) {
    const auto shorter = brightpass::executable_format_of(bytes.substr(0, cut));
    FUZZ_CHECK(!shorter || *shorter == *format);
  }
  return 0;
}
