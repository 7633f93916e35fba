#include "windows_imports.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "windows_dll_list.hpp"

namespace brightpass::release {

namespace {

// Every field of a PE file is little-endian.
std::optional<std::uint32_t> read_u32(std::string_view bytes, std::uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

std::optional<std::uint16_t> read_u16(std::string_view bytes, std::uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

struct Section {
  std::uint32_t virtual_address, virtual_size, raw_size, raw_offset;
};

class PeFile {
 public:
  explicit PeFile(std::string_view bytes) : bytes_(bytes) {}

  std::expected<void, std::string> parse() {
    if (!is_windows_executable(bytes_)) return std::unexpected("not a Windows executable");
    const auto pe = read_u32(bytes_, 0x3c);
    if (!pe || !read_u32(bytes_, *pe) || *read_u32(bytes_, *pe) != 0x00004550)  // "PE\0\0"
      return std::unexpected("no PE header");
    const std::uint64_t coff = std::uint64_t{*pe} + 4;
    const auto section_count = read_u16(bytes_, coff + 2);
    const auto optional_size = read_u16(bytes_, coff + 16);
    const std::uint64_t optional = coff + 20;
    const auto magic = read_u16(bytes_, optional);
    if (!section_count || !optional_size || !magic) return std::unexpected("truncated PE header");
    std::uint64_t directories = 0;
    if (*magic == 0x10b) {
      directories = optional + 96;  // PE32
    } else if (*magic == 0x20b) {
      directories = optional + 112;  // PE32+
    } else {
      return std::unexpected("unknown optional header");
    }
    const auto directory_count = read_u32(bytes_, directories - 4);
    if (!directory_count || directories + std::uint64_t{*directory_count} * 8 > optional + *optional_size)
      return std::unexpected("truncated data directories");
    directory_count_ = *directory_count;
    directories_ = directories;

    const std::uint64_t table = optional + *optional_size;
    for (std::uint16_t i = 0; i < *section_count; ++i) {
      const std::uint64_t at = table + std::uint64_t{i} * 40;
      const auto virtual_size = read_u32(bytes_, at + 8);
      const auto virtual_address = read_u32(bytes_, at + 12);
      const auto raw_size = read_u32(bytes_, at + 16);
      const auto raw_offset = read_u32(bytes_, at + 20);
      if (!virtual_size || !virtual_address || !raw_size || !raw_offset)
        return std::unexpected("truncated section table");
      sections_.push_back({*virtual_address, *virtual_size, *raw_size, *raw_offset});
    }
    return {};
  }

  // The RVA of data directory `index`, 0 when the file has none.
  std::uint32_t directory(std::uint32_t index) const {
    if (index >= directory_count_) return 0;
    return read_u32(bytes_, directories_ + std::uint64_t{index} * 8).value_or(0);
  }

  // Where in the file the loaded image's address `rva` comes from.
  std::optional<std::uint64_t> offset_of(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint32_t size = std::max(s.virtual_size, s.raw_size);
      if (rva < s.virtual_address || rva - s.virtual_address >= size) continue;
      const std::uint32_t into = rva - s.virtual_address;
      if (into >= s.raw_size) return std::nullopt;  // zero-filled memory, not in the file
      const std::uint64_t offset = std::uint64_t{s.raw_offset} + into;
      if (offset >= bytes_.size()) return std::nullopt;
      return offset;
    }
    return std::nullopt;
  }

  std::optional<std::string> name_at(std::uint32_t rva) const {
    const auto offset = offset_of(rva);
    if (!offset) return std::nullopt;
    const std::string_view rest = bytes_.substr(*offset, 260);
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return std::string(rest.substr(0, end));
  }

  // Walks a table of `entry_size`-byte descriptors, ending at one whose name RVA (at
  // `name_field`) is zero, and collects the names.
  std::expected<void, std::string> collect(std::uint32_t table_rva, std::uint32_t entry_size,
                                           std::uint32_t name_field, std::vector<std::string>& names) const {
    if (table_rva == 0) return {};
    for (std::uint64_t i = 0;; ++i) {
      if (i * entry_size > bytes_.size()) return std::unexpected("unterminated import table");
      const std::uint64_t rva = table_rva + i * entry_size + name_field;
      if (rva > UINT32_MAX) return std::unexpected("import table outside the image");
      const auto offset = offset_of(static_cast<std::uint32_t>(rva));
      const auto name_rva = offset ? read_u32(bytes_, *offset) : std::nullopt;
      if (!name_rva) return std::unexpected("import table outside the file");
      if (*name_rva == 0) return {};
      auto name = name_at(*name_rva);
      if (!name) return std::unexpected("DLL name outside the file");
      names.push_back(std::move(*name));
    }
  }

 private:
  std::string_view bytes_;
  std::uint32_t directory_count_ = 0;
  std::uint64_t directories_ = 0;
  std::vector<Section> sections_;
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_dll_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

bool is_windows_executable(std::string_view bytes) { return bytes.starts_with("MZ"); }

std::expected<std::vector<std::string>, std::string> imported_dlls(std::string_view bytes) {
  PeFile file(bytes);
  if (auto parsed = file.parse(); !parsed) return std::unexpected(parsed.error());
  std::vector<std::string> names;
  constexpr std::uint32_t IMPORT = 1, DELAY_IMPORT = 13;
  // An import descriptor is 20 bytes with the name at 12; a delay-load one 32 bytes, name at 4.
  if (auto done = file.collect(file.directory(IMPORT), 20, 12, names); !done) return std::unexpected(done.error());
  if (auto done = file.collect(file.directory(DELAY_IMPORT), 32, 4, names); !done)
    return std::unexpected(done.error());
  return names;
}

std::vector<std::string> dlls_outside(const std::vector<std::string>& dlls, std::span<const std::string_view> allowed) {
  std::vector<std::string> outside;
  for (const std::string& dll : dlls) {
    const bool known = std::ranges::any_of(allowed, [&](std::string_view a) { return same_dll_name(dll, a); });
    const bool listed = std::ranges::any_of(outside, [&](const std::string& o) { return same_dll_name(dll, o); });
    if (!known && !listed) outside.push_back(dll);
  }
  return outside;
}

std::span<const std::string_view> installed_windows_dlls() { return WINDOWS_DLLS; }

std::expected<void, std::string> check_windows_imports(std::string_view executable) {
  if (!is_windows_executable(executable)) return {};
  const auto dlls = imported_dlls(executable);
  if (!dlls) return std::unexpected("unreadable Windows executable: " + dlls.error());
  const auto outside = dlls_outside(*dlls, installed_windows_dlls());
  if (outside.empty()) return {};
  std::string names;
  for (const std::string& name : outside) names += (names.empty() ? "" : ", ") + name;
  return std::unexpected("needs DLLs that installations do not have: " + names +
                         " (an update replaces only the executable; the DLL set is in "
                         "packaging/windows/installed-dlls.txt)");
}

}  // namespace brightpass::release
