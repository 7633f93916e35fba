/*
 * Reads the import and export tables of Windows PE files and checks that an executable needs only
 * DLLs and functions that existing installations provide. PeFile parses the headers once, then
 * turns image addresses into file offsets to walk the tables; imports_of and exports_of wrap it
 * and return copied names. ExportList holds the exports per DLL, converts them to and from text,
 * and can be intersected or compared with another list. check_windows_imports joins both halves:
 * it checks the DLL names first, then the functions taken from the installed DLLs. Damaged input
 * is reported as an error string, not an exception.
 */
#include "windows_imports.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "windows_dll_list.hpp"

namespace brightpass::release {

namespace {

// Every field of a PE file is little-endian.
std::optional<std::uint64_t> read_le(std::string_view bytes, std::uint64_t offset, int size) {
  // Comparing against the bytes that remain, instead of adding size to offset, keeps a huge offset
  // from wrapping round and passing the check.
  if (offset > bytes.size() || bytes.size() - offset < static_cast<std::uint64_t>(size)) return std::nullopt;
  std::uint64_t value = 0;
  // Starts at the last byte, the most significant one, and shifts it up: the bytes 50 45 00 00
  // give 0x00004550. The cast to unsigned char stops bytes from 0x80 up from being sign-extended.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::uint64_t>(i)]);
  return value;
}

std::optional<std::uint32_t> read_u32(std::string_view bytes, std::uint64_t offset) {
  const auto value = read_le(bytes, offset, 4);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint16_t> read_u16(std::string_view bytes, std::uint64_t offset) {
  const auto value = read_le(bytes, offset, 2);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

// Maps a range of the loaded image to a range of the file: virtual_address and virtual_size
// describe memory, raw_offset and raw_size the file. The two sizes may differ in either direction.
struct Section {
  std::uint32_t virtual_address, virtual_size, raw_size, raw_offset;
};

// A table that names more entries than a file of this size could hold is damaged.
constexpr std::uint64_t MAX_NAME = 4096;

// A reader over the bytes of one PE file. parse() must succeed before any other method is used,
// since they rely on the section list and dereference image_base_. The bytes are only viewed, so
// the caller's buffer must outlive this object.
class PeFile {
 public:
  explicit PeFile(std::string_view bytes) : bytes_(bytes) {}

  std::expected<void, std::string> parse() {
    if (!is_windows_executable(bytes_)) return std::unexpected("not a Windows executable");
    // The four bytes at 0x3c give the file offset of the PE signature, which is not at a fixed
    // place.
    const auto pe = read_u32(bytes_, 0x3c);
    if (!pe || !read_u32(bytes_, *pe) || *read_u32(bytes_, *pe) != 0x00004550)  // "PE\0\0"
      return std::unexpected("no PE header");
    // Widened to 64 bits before adding, so an offset close to the 32-bit limit cannot wrap back
    // into the file. The COFF header follows the 4-byte signature and is 20 bytes long.
    const std::uint64_t coff = std::uint64_t{*pe} + 4;
    const auto section_count = read_u16(bytes_, coff + 2);
    const auto optional_size = read_u16(bytes_, coff + 16);
    const std::uint64_t optional = coff + 20;
    const auto magic = read_u16(bytes_, optional);
    if (!section_count || !optional_size || !magic) return std::unexpected("truncated PE header");
    std::uint64_t directories = 0;
    if (*magic == 0x10b) {
      directories = optional + 96;  // PE32
      thunk_size_ = 4;
      image_base_ = read_le(bytes_, optional + 28, 4);
    } else if (*magic == 0x20b) {
      directories = optional + 112;  // PE32+
      thunk_size_ = 8;
      image_base_ = read_le(bytes_, optional + 24, 8);
    } else {
      return std::unexpected("unknown optional header");
    }
    // In both formats the directory count is the four bytes just before the directories: at 92 in
    // PE32 and at 108 in PE32+.
    const auto directory_count = read_u32(bytes_, directories - 4);
    // The directories must end within the optional header's declared size. For PE32+ with 16
    // directories that takes 112 + 16 * 8 = 240 bytes.
    if (!directory_count || !image_base_ || directories + std::uint64_t{*directory_count} * 8 > optional + *optional_size)
      return std::unexpected("truncated data directories");
    directory_count_ = *directory_count;
    directories_ = directories;

    // The section table starts where the declared optional header size ends, not after the last
    // directory, as the header may be longer than the directories need.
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

  // The RVA and size of data directory `index`, 0 when the file has none.
  std::uint32_t directory(std::uint32_t index) const { return directory_field(index, 0); }
  std::uint32_t directory_size(std::uint32_t index) const { return directory_field(index, 4); }

  // Where in the file the loaded image's address `rva` comes from.
  std::optional<std::uint64_t> offset_of(std::uint64_t rva) const {
    for (const Section& s : sections_) {
      // The larger size decides whether the address belongs to this section: file data can be
      // padded beyond the virtual size, and memory can extend beyond the file data.
      const std::uint32_t size = std::max(s.virtual_size, s.raw_size);
      if (rva < s.virtual_address || rva - s.virtual_address >= size) continue;
      // With virtual address 0x1000, raw offset 0x400 and raw size 0x200, RVA 0x1010 gives file
      // offset 0x410. If the virtual size is 0x300, RVA 0x1250 is still in the section, but 0x250
      // lies past the raw data and yields nothing.
      const std::uint64_t into = rva - s.virtual_address;
      if (into >= s.raw_size) return std::nullopt;  // zero-filled memory, not in the file
      const std::uint64_t offset = std::uint64_t{s.raw_offset} + into;
      if (offset >= bytes_.size()) return std::nullopt;
      return offset;
    }
    return std::nullopt;
  }

  std::optional<std::uint64_t> read_at(std::uint64_t rva, int size) const {
    const auto offset = offset_of(rva);
    return offset ? read_le(bytes_, *offset, size) : std::nullopt;
  }

  std::optional<std::string> name_at(std::uint64_t rva) const {
    const auto offset = offset_of(rva);
    if (!offset) return std::nullopt;
    // offset_of returns only offsets inside the file, so substr cannot throw here. The length
    // limit bounds the search for the terminator in a damaged file.
    const std::string_view rest = bytes_.substr(*offset, MAX_NAME);
    const std::size_t end = rest.find('\0');
    // An empty name counts as unreadable, because in the function lists an empty name stands for a
    // function known by ordinal only.
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return std::string(rest.substr(0, end));
  }

  // The functions of one DLL's lookup table (import or delay-load), ending at a zero entry.
  // `virtual_addresses`: the table holds addresses (old delay-load tables), not RVAs.
  std::expected<std::vector<ImportedFunction>, std::string> functions_at(std::uint64_t table_rva,
                                                                         bool virtual_addresses) const {
    std::vector<ImportedFunction> functions;
    // A table address of zero means the DLL has no table, which gives an empty list and not an
    // error.
    if (table_rva == 0) return functions;
    // The top bit of an entry marks an import by ordinal: bit 31 with 4-byte entries, bit 63 with
    // 8-byte ones. In PE32 the entry 0x80000007 is therefore ordinal 7.
    const std::uint64_t ordinal_flag = std::uint64_t{1} << (thunk_size_ * 8 - 1);
    for (std::uint64_t i = 0;; ++i) {
      // A table cannot be longer than the file, so this ends the loop even when no zero entry
      // turns up.
      if (i * thunk_size_ > bytes_.size()) return std::unexpected("unterminated import lookup table");
      const auto entry = read_at(table_rva + i * thunk_size_, thunk_size_);
      if (!entry) return std::unexpected("import lookup table outside the file");
      if (*entry == 0) return functions;
      if (*entry & ordinal_flag) {
        functions.push_back({"", static_cast<std::uint16_t>(*entry & 0xffff)});
        continue;
      }
      std::uint64_t hint_rva = *entry & 0x7fffffff;
      if (virtual_addresses) {
        // Checked before the subtraction, which would otherwise wrap to a huge value. With an
        // image base of 0x400000, the address 0x403000 becomes RVA 0x3000.
        if (*entry < *image_base_) return std::unexpected("import name outside the image");
        hint_rva = *entry - *image_base_;
      }
      auto name = name_at(hint_rva + 2);  // after the 2-byte hint
      if (!name) return std::unexpected("imported function name outside the file");
      functions.push_back({std::move(*name), std::nullopt});
    }
  }

  // Walks a table of `entry_size`-byte descriptors, ending at one whose name RVA (at
  // `name_field`) is zero, and collects each DLL with its functions (lookup table RVA at
  // `lookup_field`, else the address table at `address_field`).
  std::expected<void, std::string> collect(std::uint32_t table_rva, std::uint32_t entry_size, std::uint32_t name_field,
                                           std::uint32_t lookup_field, std::uint32_t address_field, bool delay_load,
                                           std::vector<ImportedDll>& dlls) const {
    if (table_rva == 0) return {};
    for (std::uint64_t i = 0;; ++i) {
      // As in functions_at, the file's size bounds a table that lacks its terminator.
      if (i * entry_size > bytes_.size()) return std::unexpected("unterminated import table");
      const std::uint64_t at = table_rva + i * entry_size;
      const auto name_rva = read_at(at + name_field, 4);
      if (!name_rva) return std::unexpected("import table outside the file");
      if (*name_rva == 0) return {};
      // Delay-load descriptors without the RVA attribute (bit 0) hold addresses.
      const bool addresses = delay_load && (read_at(at, 4).value_or(1) & 1) == 0;
      // An address below the image base yields no name and so ends in the same error as a name
      // that cannot be read.
      auto name = addresses ? (*name_rva >= *image_base_ ? name_at(*name_rva - *image_base_) : std::nullopt)
                            : name_at(*name_rva);
      if (!name) return std::unexpected("DLL name outside the file");
      auto lookup = read_at(at + lookup_field, 4);
      // Some linkers leave the lookup table out. On disk the address table holds the same entries,
      // as the loader overwrites it only in memory.
      if (lookup && *lookup == 0) lookup = read_at(at + address_field, 4);
      if (!lookup) return std::unexpected("import table outside the file");
      std::uint64_t lookup_rva = *lookup;
      // Zero stays zero here, since it means "no table" to functions_at and is not an address to
      // be rebased.
      if (addresses && lookup_rva != 0) {
        if (lookup_rva < *image_base_) return std::unexpected("import lookup table outside the image");
        lookup_rva -= *image_base_;
      }
      auto functions = functions_at(lookup_rva, addresses);
      if (!functions) return std::unexpected(functions.error());
      dlls.push_back({std::move(*name), std::move(*functions)});
    }
  }

  // Works in two passes: the name table gives the named functions and marks their slots, then the
  // address table gives the slots that no name pointed to. A function with two names appears twice
  // under the same ordinal. A file without an export directory gives an empty list.
  std::expected<std::vector<ExportedFunction>, std::string> exports() const {
    std::vector<ExportedFunction> functions;
    constexpr std::uint32_t EXPORT = 0;
    const std::uint32_t table = directory(EXPORT);
    if (table == 0) return functions;
    const auto base = read_at(table + 16, 4);
    const auto address_count = read_at(table + 20, 4);
    const auto name_count = read_at(table + 24, 4);
    const auto addresses = read_at(table + 28, 4);
    const auto names = read_at(table + 32, 4);
    const auto name_ordinals = read_at(table + 36, 4);
    if (!base || !address_count || !name_count || !addresses || !names || !name_ordinals)
      return std::unexpected("export table outside the file");
    // Both counts come from the file, so they are bounded before one of them sizes the vector
    // below. They are held in 64 bits, so the multiplication cannot wrap.
    if (*address_count * 4 > bytes_.size() || *name_count * 4 > bytes_.size())
      return std::unexpected("export table larger than the file");
    std::vector<bool> named(*address_count, false);
    for (std::uint64_t i = 0; i < *name_count; ++i) {
      const auto name_rva = read_at(*names + i * 4, 4);
      // This table holds indexes into the address table, not ordinals. The ordinal is the base
      // plus the index: base 5 and index 2 give ordinal 7.
      const auto index = read_at(*name_ordinals + i * 2, 2);
      if (!name_rva || !index) return std::unexpected("export name table outside the file");
      if (*index >= *address_count) return std::unexpected("export name without a function");
      auto name = name_at(*name_rva);
      if (!name) return std::unexpected("exported function name outside the file");
      named[*index] = true;
      functions.push_back({std::move(*name), static_cast<std::uint32_t>(*base + *index)});
    }
    // Functions without a name are reached by ordinal only. An address of zero is a gap in the
    // ordinals; one inside the export directory is a forwarder, exported all the same.
    for (std::uint64_t i = 0; i < *address_count; ++i) {
      if (named[i]) continue;
      const auto address = read_at(*addresses + i * 4, 4);
      if (!address) return std::unexpected("export address table outside the file");
      if (*address != 0) functions.push_back({"", static_cast<std::uint32_t>(*base + i)});
    }
    return functions;
  }

 private:
  // Zero stands for a directory that the file does not have, which collect() and exports() treat
  // as an empty table.
  std::uint32_t directory_field(std::uint32_t index, std::uint32_t field) const {
    if (index >= directory_count_) return 0;
    return read_u32(bytes_, directories_ + std::uint64_t{index} * 8 + field).value_or(0);
  }

  std::string_view bytes_;
  std::uint32_t directory_count_ = 0;
  std::uint64_t directories_ = 0;
  // Bytes per lookup table entry, 4 for PE32 and 8 for PE32+; it also places the ordinal flag.
  int thunk_size_ = 8;
  std::optional<std::uint64_t> image_base_;
  std::vector<Section> sections_;
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows ignores case in DLL names, so "KERNEL32.dll" and "kernel32.DLL" are the same. Only ASCII
// letters are folded, independent of the locale. Function names are compared exactly elsewhere.
bool same_dll_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool in_set(std::string_view dll, std::span<const std::string_view> set) {
  return std::ranges::any_of(set, [&](std::string_view s) { return same_dll_name(dll, s); });
}

std::string function_text(const ImportedFunction& f) {
  return f.ordinal ? "ordinal " + std::to_string(*f.ordinal) : f.name;
}

// Dropping a trailing carriage return lets lists with Windows line endings parse the same way.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::optional<std::uint32_t> parse_ordinal(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit 32 bits: "12x" stops early, "-1" does not start, and
  // 4294967296 is out of range. All three give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Looks only at the first two bytes, which DLLs share with programs. Whether the rest is well
// formed is left to PeFile::parse.
bool is_windows_executable(std::string_view bytes) { return bytes.starts_with("MZ"); }

// Ordinary imports come first, then the delay-loaded ones in the same list. A DLL named in both
// tables therefore appears twice, each time with the functions of that table.
std::expected<std::vector<ImportedDll>, std::string> imports_of(std::string_view bytes) {
  PeFile file(bytes);
  if (auto parsed = file.parse(); !parsed) return std::unexpected(parsed.error());
  std::vector<ImportedDll> dlls;
  constexpr std::uint32_t IMPORT = 1, DELAY_IMPORT = 13;
  // An import descriptor is 20 bytes: lookup table at 0, name at 12, address table at 16. A
  // delay-load one is 32 bytes: attributes at 0, name at 4, address table at 12, lookup at 16.
  if (auto done = file.collect(file.directory(IMPORT), 20, 12, 0, 16, false, dlls); !done)
    return std::unexpected(done.error());
  if (auto done = file.collect(file.directory(DELAY_IMPORT), 32, 4, 16, 12, true, dlls); !done)
    return std::unexpected(done.error());
  return dlls;
}

std::expected<std::vector<std::string>, std::string> imported_dlls(std::string_view bytes) {
  const auto dlls = imports_of(bytes);
  if (!dlls) return std::unexpected(dlls.error());
  std::vector<std::string> names;
  for (const ImportedDll& dll : *dlls) names.push_back(dll.name);
  return names;
}

std::expected<std::vector<ExportedFunction>, std::string> exports_of(std::string_view bytes) {
  PeFile file(bytes);
  if (auto parsed = file.parse(); !parsed) return std::unexpected(parsed.error());
  return file.exports();
}

// Reads "[DLL]" headings, each followed by its functions, and stops at the first bad line with its
// number and text. Blank lines and lines starting with "#" are skipped but still counted, so the
// number matches an editor's. A function before the first heading or a repeated DLL is an error; a
// repeated function name keeps the ordinal of its last line.
std::expected<ExportList, std::string> ExportList::parse(std::string_view text) {
  ExportList list;
  Dll* dll = nullptr;
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.empty() || line.starts_with('#')) continue;
    const auto bad = [&] { return std::unexpected("line " + std::to_string(line_number) + ": " + std::string(line)); };
    if (line.starts_with('[')) {
      if (!line.ends_with(']') || line.size() < 3) return bad();
      const std::string_view name = line.substr(1, line.size() - 2);
      if (list.find(name)) return bad();
      // emplace_back may move the sections stored earlier, so dll is always replaced by the
      // pointer to the newest one.
      dll = &list.dlls_.emplace_back(Dll{std::string(name), {}, {}});
      continue;
    }
    if (!dll) return bad();
    // "@ORDINAL" alone, or a name and " @ORDINAL" (a name may hold "@" itself, never a space).
    const std::size_t at = line.starts_with('@') ? 0 : line.rfind(" @");
    const std::string_view name = at == std::string_view::npos ? line : trim(line.substr(0, at));
    std::optional<std::uint32_t> ordinal;
    if (at != std::string_view::npos) {
      // For "foo @12", at is 3 and the "@" is found at 4, which leaves "12". For "@12", at is 0
      // and the name stays empty. A name such as "foo@8" has no " @" and is kept whole, without an
      // ordinal.
      ordinal = parse_ordinal(line.substr(line.find('@', at) + 1));
      if (!ordinal) return bad();
    }
    if (name.find(' ') != std::string_view::npos) return bad();
    if (name.empty()) {
      // The name can be empty only when the line starts with "@", and then the ordinal was parsed
      // above, so it is always set here.
      dll->unnamed.insert(*ordinal);
    } else {
      dll->named[std::string(name)] = ordinal;
    }
  }
  return list;
}

// Writes the form that parse() reads, for example "[a.dll]", "foo @12" and "@7" on lines of their
// own. Comments from a parsed file are not kept.
std::string ExportList::text() const {
  std::string text;
  for (const Dll& dll : dlls_) {
    text += "[" + dll.name + "]\n";
    for (const auto& [name, ordinal] : dll.named) {
      text += name;
      if (ordinal) text += " @" + std::to_string(*ordinal);
      text += '\n';
    }
    for (const std::uint32_t ordinal : dll.unnamed) text += "@" + std::to_string(ordinal) + '\n';
  }
  return text;
}

// Always appends a section, so add each DLL once: find() would return only the first of two, and
// parse() would refuse the resulting text.
void ExportList::add(std::string_view dll_name, const std::vector<ExportedFunction>& functions) {
  Dll dll{std::string(dll_name), {}, {}};
  for (const ExportedFunction& f : functions) {
    if (f.name.empty()) {
      dll.unnamed.insert(f.ordinal);
    } else {
      dll.named[f.name] = f.ordinal;
    }
  }
  dlls_.push_back(std::move(dll));
}

// Reduces this list to what both lists offer and returns how many functions were removed.
// Afterwards missing_from(other) is empty. A DLL that both lists have keeps its section even when
// no function is left in it.
std::size_t ExportList::keep_common(const ExportList& other) {
  std::size_t dropped = 0;
  std::erase_if(dlls_, [&](Dll& dll) {
    const Dll* theirs = other.find(dll.name);
    if (!theirs) {
      dropped += dll.named.size() + dll.unnamed.size();
      return true;
    }
    for (auto entry = dll.named.begin(); entry != dll.named.end();) {
      const auto it = theirs->named.find(entry->first);
      if (it == theirs->named.end()) {
        entry = dll.named.erase(entry);
        ++dropped;
        continue;
      }
      // The name is common to both but its ordinal is not: "foo @5" against "foo @6" leaves plain
      // "foo". Importing by name still works with either, so this does not count as dropped.
      if (entry->second != it->second) entry->second.reset();
      ++entry;
    }
    dropped += std::erase_if(dll.unnamed, [&](std::uint32_t ordinal) { return !theirs->unnamed.contains(ordinal); });
    return false;
  });
  return dropped;
}

// Lists what this list promises and other does not, one text per gap. An entry without an ordinal
// asks only for the name; "foo @5" also needs ordinal 5 in other, so "foo @6" or plain "foo" there
// is reported.
std::vector<std::string> ExportList::missing_from(const ExportList& other) const {
  std::vector<std::string> missing;
  for (const Dll& dll : dlls_) {
    const Dll* theirs = other.find(dll.name);
    if (!theirs) {
      missing.push_back(dll.name + " (the whole DLL)");
      continue;
    }
    for (const auto& [name, ordinal] : dll.named) {
      const auto it = theirs->named.find(name);
      if (it == theirs->named.end()) {
        missing.push_back(dll.name + ": " + name);
      } else if (ordinal && it->second != ordinal) {
        missing.push_back(dll.name + ": " + name + " as ordinal " + std::to_string(*ordinal));
      }
    }
    for (const std::uint32_t ordinal : dll.unnamed) {
      if (!theirs->unnamed.contains(ordinal)) missing.push_back(dll.name + ": ordinal " + std::to_string(ordinal));
    }
  }
  return missing;
}

// The result points into dlls_ and is valid only until the list changes; it is null when the DLL
// is not listed.
const ExportList::Dll* ExportList::find(std::string_view dll) const {
  const auto it = std::ranges::find_if(dlls_, [&](const Dll& d) { return same_dll_name(d.name, dll); });
  return it == dlls_.end() ? nullptr : &*it;
}

std::size_t ExportList::function_count() const {
  std::size_t count = 0;
  for (const Dll& dll : dlls_) count += dll.named.size() + dll.unnamed.size();
  return count;
}

// Keeps the order and spelling of first appearance and reports each DLL once, whatever its case:
// "Foo.dll" followed by "FOO.DLL" gives just "Foo.dll". This also absorbs the repeats that
// imports_of can produce.
std::vector<std::string> dlls_outside(const std::vector<std::string>& dlls, std::span<const std::string_view> allowed) {
  std::vector<std::string> outside;
  for (const std::string& dll : dlls) {
    const bool known = in_set(dll, allowed);
    const bool listed = std::ranges::any_of(outside, [&](const std::string& o) { return same_dll_name(dll, o); });
    if (!known && !listed) outside.push_back(dll);
  }
  return outside;
}

std::span<const std::string_view> installed_dlls() { return INSTALLED_DLLS; }
std::span<const std::string_view> system_dlls() { return SYSTEM_DLLS; }
std::span<const std::string_view> installed_windows_dlls() { return WINDOWS_DLLS; }

// Fails on the first kind of problem found, but names every case of it: all DLLs outside the
// allowed set, or else all functions missing from the export list. Functions are compared only for
// DLLs in installed_dlls(); for the others the name is enough.
std::expected<void, std::string> check_windows_imports(std::string_view executable, const ExportList& installed) {
  const auto dlls = imports_of(executable);
  if (!dlls) return std::unexpected("unreadable Windows executable: " + dlls.error());

  std::vector<std::string> names;
  for (const ImportedDll& dll : *dlls) names.push_back(dll.name);
  const auto outside = dlls_outside(names, installed_windows_dlls());
  if (!outside.empty()) {
    std::string list;
    for (const std::string& name : outside) list += (list.empty() ? "" : ", ") + name;
    return std::unexpected("needs DLLs that installations do not have: " + list +
                           " (an update replaces only the executable; the DLL set is in "
                           "packaging/windows/installed-dlls.txt)");
  }

  std::vector<std::string> missing;
  for (const ImportedDll& dll : *dlls) {
    if (!in_set(dll.name, installed_dlls())) continue;  // Windows' own
    const ExportList::Dll* exported = installed.find(dll.name);
    if (!exported) {
      missing.push_back(dll.name + ": not in the export list");
      continue;
    }
    // An import by ordinal may refer to a function that also has a name, so the known ordinals of
    // named functions are added to the unnamed ones. A name listed without an ordinal satisfies
    // imports by name only.
    std::set<std::uint32_t> ordinals = exported->unnamed;
    for (const auto& [name, ordinal] : exported->named) {
      if (ordinal) ordinals.insert(*ordinal);
    }
    for (const ImportedFunction& f : dll.functions) {
      const bool found = f.ordinal ? ordinals.contains(*f.ordinal) : exported->named.contains(f.name);
      if (!found) missing.push_back(dll.name + ": " + function_text(f));
    }
  }
  if (missing.empty()) return {};
  std::string list;
  for (const std::string& m : missing) list += "\n  " + m;
  return std::unexpected("imports functions that installations' DLLs do not export (an update replaces only the "
                         "executable; what they export is in packaging/windows/installed-exports.txt):" +
                         list);
}

}  // namespace brightpass::release
