/*
 * Small PE files are built byte by byte in memory and given to the import and export readers, to
 * the export list and to the release command. No real DLLs are needed, and a test can damage a
 * chosen field because the layout is fixed. The signing tests first record what a folder of tiny
 * DLLs exports, then sign executables whose imports stay within that list or go beyond it. A
 * refusal is checked by its exit code, and in most cases also by its message or by the absence of
 * a package. One test reads the running test program itself, as a check against a file that was
 * not built here.
 */
#include "windows_imports.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/current_executable.hpp"
#include "release_command.hpp"
#include "temp_dir.hpp"

namespace brightpass::release {
namespace {

namespace fs = std::filesystem;

// PE fields are little-endian, so the low byte goes first: 0x8664 is stored as 64 86. The string
// must already reach past at + 1, since nothing here makes it grow.
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
// Starts at the highest byte and shifts it up, undoing put32. The cast to unsigned char matters
// where char is signed: a byte of 0xff would otherwise widen to -1 and set the bits of the bytes
// above it.
std::uint32_t get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
void put64(std::string& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// A DLL and the functions taken from it: "name" by name, "#N" by ordinal N.
struct PeImport {
  // Implicit, so that a list such as {"Qt6Core.dll", "KERNEL32.dll"} can be written directly as a
  // vector of PeImport. The function list stays empty.
  PeImport(const char* dll) : dll(dll) {}  // NOLINT: a DLL without functions reads as its name
  PeImport(std::string dll, std::vector<std::string> functions) : dll(std::move(dll)), functions(std::move(functions)) {}
  std::string dll;
  std::vector<std::string> functions;
};

// An exported function: by name (and the ordinal it gets), by ordinal only (empty name), or
// forwarded to another DLL's function.
struct PeExport {
  std::string name;
  std::uint32_t ordinal;
  std::string forward_to = {};
};

// The defaults let callers name only the parts they need. make_pe fills the first two members by
// position, so their order matters.
struct PeLayout {
  std::vector<PeImport> imports;
  std::vector<PeImport> delay_imports = {};
  std::vector<PeExport> exports = {};
  bool dll = false;
};

// The optional header follows the 4-byte signature and the 20-byte file header: 0x40 + 24 = 0x58.
// The section table comes right after its 240 bytes, at 0x148.
constexpr std::uint32_t PE = 0x40, OPTIONAL = PE + 24, OPTIONAL_SIZE = 240, SECTION_TABLE = OPTIONAL + OPTIONAL_SIZE;
// The section's first byte lies at file offset RAW and at address VA once loaded. An RVA becomes a
// file offset by subtracting VA and adding RAW: 0x1010 is found at 0x410.
constexpr std::uint32_t RAW = 0x400, VA = 0x1000, SECTION_SIZE = 0x1000;

// A small PE32+ file, laid out as a linker does: one section holding the import descriptors,
// then the delay-load descriptors, then the lookup tables, the names and the export table.
std::string make_image(const PeLayout& layout) {
  // The zero fill does real work: the end of a name, the empty descriptor that closes a table and
  // the zero entry that closes a lookup table are never written, only left free.
  std::string b(RAW + SECTION_SIZE, '\0');
  b[0] = 'M', b[1] = 'Z';
  put32(b, 0x3c, PE);
  b.replace(PE, 4, std::string("PE\0\0", 4));
  put16(b, PE + 4, 0x8664);
  put16(b, PE + 6, 1);  // sections
  // Readers find the section table by adding this size to the start of the optional header, so it
  // has to agree with SECTION_TABLE.
  put16(b, PE + 20, OPTIONAL_SIZE);
  // The two values differ in the bit 0x2000, which marks the file as a DLL.
  put16(b, PE + 22, layout.dll ? 0x2022 : 0x0022);
  put16(b, OPTIONAL, 0x20b);
  put64(b, OPTIONAL + 24, 0x140000000);  // image base
  put16(b, OPTIONAL + 68, 3);             // console program
  // Sixteen entries of 8 bytes after the 112 fixed bytes make up the 240 of OPTIONAL_SIZE. The
  // delay-load table uses entry 13, so a smaller count could hide it.
  put32(b, OPTIONAL + 108, 16);           // data directories

  std::uint32_t next = 0;  // the section's free space
  // Hands out the section from front to back, rounded up to 8 bytes: a request for 11 moves next
  // on by 16. It throws before the caller gets an offset, so nothing is written past the end of
  // the image.
  const auto alloc = [&](std::uint32_t size) {
    const std::uint32_t at = next;
    next += (size + 7) & ~7u;
    if (next > SECTION_SIZE) throw std::length_error("test PE section too small");
    return at;
  };
  const auto rva = [](std::uint32_t at) { return VA + at; };
  // Reserves one byte more than the name has and leaves it zero as the terminator. The result is
  // an RVA, the form in which the tables refer to names.
  const auto add_name = [&](const std::string& name) {
    const std::uint32_t at = alloc(static_cast<std::uint32_t>(name.size()) + 1);
    b.replace(RAW + at, name.size(), name);
    return rva(at);
  };
  // The additional entry stays zero and ends the table, so an empty function list still yields a
  // valid table of one zero entry.
  const auto add_lookup_table = [&](const std::vector<std::string>& functions) {
    const std::uint32_t table = alloc(8 * static_cast<std::uint32_t>(functions.size() + 1));
    for (std::size_t i = 0; i < functions.size(); ++i) {
      std::uint64_t entry = 0;
      if (functions[i].starts_with('#')) {
        // In PE32+ the top bit says "by ordinal" and the low bits hold the number: "#17" becomes
        // 0x8000000000000011.
        entry = (std::uint64_t{1} << 63) | std::stoul(functions[i].substr(1));
      } else {
        // A 2-byte hint, then the name.
        entry = rva(alloc(2 + static_cast<std::uint32_t>(functions[i].size()) + 1));
        // The entry is an RVA and has to be turned back into a file offset before writing. The two
        // hint bytes in front of the name stay zero.
        b.replace(RAW + (entry - VA) + 2, functions[i].size(), functions[i]);
      }
      put64(b, RAW + table + 8 * i, entry);
    }
    return rva(table);
  };

  // Allocated before anything else, so the first import descriptor sits exactly at RAW. The test
  // of damaged files patches RAW + 0 and RAW + 12 on the strength of that. One descriptor more
  // than there are DLLs stays zero and closes the table.
  const std::uint32_t import_table = alloc(20 * static_cast<std::uint32_t>(layout.imports.size() + 1));
  const std::uint32_t delay_table = alloc(32 * static_cast<std::uint32_t>(layout.delay_imports.size() + 1));
  for (std::size_t i = 0; i < layout.imports.size(); ++i) {
    const std::uint32_t at = RAW + import_table + 20 * static_cast<std::uint32_t>(i);
    // Offset 12 of a descriptor holds the DLL's name, offset 0 the lookup table and offset 16 the
    // address table. The last two may share one table here, as they have the same contents until a
    // loader fills in addresses.
    put32(b, at + 12, add_name(layout.imports[i].dll));
    const std::uint32_t lookup = add_lookup_table(layout.imports[i].functions);
    put32(b, at + 0, lookup);
    put32(b, at + 16, lookup);
  }
  for (std::size_t i = 0; i < layout.delay_imports.size(); ++i) {
    const std::uint32_t at = RAW + delay_table + 32 * static_cast<std::uint32_t>(i);
    put32(b, at + 0, 1);  // its fields are RVAs
    put32(b, at + 4, add_name(layout.delay_imports[i].dll));
    const std::uint32_t lookup = add_lookup_table(layout.delay_imports[i].functions);
    put32(b, at + 12, lookup);
    put32(b, at + 16, lookup);
  }
  put32(b, OPTIONAL + 112 + 8 * 1, rva(import_table));
  // Left at zero when there are no delay-loaded DLLs, which means that the file has no such table.
  // The import entry above is set even for an empty list and then points at the closing
  // descriptor.
  if (!layout.delay_imports.empty()) put32(b, OPTIONAL + 112 + 8 * 13, rva(delay_table));

  if (!layout.exports.empty()) {
    std::uint32_t base = UINT32_MAX, last = 0;
    // The function table covers the range from the lowest to the highest ordinal. Ordinals 1, 2, 5
    // and 7 give base 1 and 7 slots, of which those for 3, 4 and 6 stay zero, meaning unused.
    for (const PeExport& e : layout.exports) base = std::min(base, e.ordinal), last = std::max(last, e.ordinal);
    std::vector<const PeExport*> named;
    for (const PeExport& e : layout.exports)
      if (!e.name.empty()) named.push_back(&e);
    // The format wants the name table in ascending order, because loaders look names up by binary
    // search.
    std::sort(named.begin(), named.end(), [](auto* x, auto* y) { return x->name < y->name; });
    const std::uint32_t directory = alloc(40);
    const std::uint32_t functions = alloc(4 * (last - base + 1));
    const std::uint32_t names = alloc(4 * static_cast<std::uint32_t>(named.size()));
    const std::uint32_t ordinals = alloc(2 * static_cast<std::uint32_t>(named.size()));
    put32(b, RAW + directory + 16, base);
    put32(b, RAW + directory + 20, last - base + 1);
    put32(b, RAW + directory + 24, static_cast<std::uint32_t>(named.size()));
    put32(b, RAW + directory + 28, rva(functions));
    put32(b, RAW + directory + 32, rva(names));
    put32(b, RAW + directory + 36, rva(ordinals));
    for (std::size_t i = 0; i < named.size(); ++i) {
      put32(b, RAW + names + 4 * static_cast<std::uint32_t>(i), add_name(named[i]->name));
      // This table runs parallel to the names and holds an index into the function table, not the
      // ordinal: with base 1, ordinal 2 is stored as 1.
      put16(b, RAW + ordinals + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(named[i]->ordinal - base));
    }
    std::vector<std::uint32_t> forwarders;
    for (const PeExport& e : layout.exports) {
      // A forwarder's address points at its "DLL.function" text inside the export directory;
      // any other address is code, here outside it.
      const std::uint32_t address = e.forward_to.empty() ? 0x5000 + e.ordinal : add_name(e.forward_to);
      // The slot follows from the ordinal alone, so exports without a name need nothing further.
      // The code addresses start above 0x5000, well past the section's end at 0x2000, and so
      // cannot be taken for forwarders.
      put32(b, RAW + functions + 4 * (e.ordinal - base), address);
    }
    put32(b, OPTIONAL + 112, rva(directory));
    // The size reaches up to the space used so far, which takes in the forwarder texts added in
    // the loop above. Computed before that loop, it would leave them outside the directory and
    // they would look like code addresses.
    put32(b, OPTIONAL + 112 + 4, next - directory);
  }

  b.replace(SECTION_TABLE, 6, ".idata");
  // Size and address in memory, then size and offset in the file. With these four values a reader
  // turns the RVAs used above into file positions.
  put32(b, SECTION_TABLE + 8, SECTION_SIZE);
  put32(b, SECTION_TABLE + 12, VA);
  put32(b, SECTION_TABLE + 16, SECTION_SIZE);
  put32(b, SECTION_TABLE + 20, RAW);
  return b;
}

std::string make_pe(const std::vector<PeImport>& imports, const std::vector<PeImport>& delay_imports = {}) {
  return make_image(PeLayout{imports, delay_imports});
}

std::string make_dll(const std::vector<PeExport>& exports, const std::vector<PeImport>& imports = {}) {
  return make_image(PeLayout{.imports = imports, .exports = exports, .dll = true});
}

TEST(WindowsImports, ReadsTheImportAndDelayLoadTablesInOrder) {
  const auto dlls = imported_dlls(make_pe({"Qt6Core.dll", "KERNEL32.dll"}, {"dbghelp.dll"}));
  ASSERT_TRUE(dlls) << dlls.error();
  EXPECT_EQ(*dlls, (std::vector<std::string>{"Qt6Core.dll", "KERNEL32.dll", "dbghelp.dll"}));
}

// A function taken by name comes back without an ordinal; one taken by ordinal has an empty name.
// Delay-loaded DLLs follow the ordinary ones in the same form.
TEST(WindowsImports, ReadsEachFunctionByNameOrByOrdinal) {
  const auto dlls = imports_of(make_pe({{"Qt6Core.dll", {"_ZN7QString6appendE5QChar", "#17"}}, {"KERNEL32.dll", {"Sleep"}}},
                                       {{"dbghelp.dll", {"SymInitialize", "#3"}}}));
  ASSERT_TRUE(dlls) << dlls.error();
  EXPECT_EQ(*dlls, (std::vector<ImportedDll>{
                       {"Qt6Core.dll", {{"_ZN7QString6appendE5QChar", std::nullopt}, {"", 17}}},
                       {"KERNEL32.dll", {{"Sleep", std::nullopt}}},
                       {"dbghelp.dll", {{"SymInitialize", std::nullopt}, {"", 3}}},
                   }));
}

TEST(WindowsImports, ReadsExportsByNameByOrdinalAndForwarded) {
  const auto exports = exports_of(make_dll({{"qVersion", 1},
                                            {"_ZN7QString6appendE5QChar", 2},
                                            {"", 5},
                                            {"ForwardedSleep", 7, "KERNEL32.Sleep"}}));
  ASSERT_TRUE(exports) << exports.error();
  std::vector<std::pair<std::string, std::uint32_t>> got;
  for (const auto& e : *exports) got.emplace_back(e.name, e.ordinal);
  // Sorted first, so the order in which exports_of reports functions does not count. The unused
  // ordinals 3, 4 and 6 must not show up, and the forwarded function is listed like the others.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::uint32_t>>{
                     {"", 5}, {"ForwardedSleep", 7}, {"_ZN7QString6appendE5QChar", 2}, {"qVersion", 1}}));
  // An image without an export directory is no error: it exports nothing, and the result is an
  // empty list.
  EXPECT_TRUE(exports_of(make_pe({"KERNEL32.dll"}))->empty());
}

// Each case changes a copy of one good image in a single place, so a failure points at one check
// in the reader.
TEST(WindowsImports, DamagedFilesAreErrorsNotGuesses) {
  const std::string good = make_pe({{"Qt6Core.dll", {"qVersion"}}});
  std::string name_outside = good;
  put32(name_outside, RAW + 12, 0x7fff0000);
  std::string table_outside = good;
  // Entry 1 of the data directories is the import table. The only section ends at 0x2000, so no
  // section holds 0x9000.
  put32(table_outside, OPTIONAL + 112 + 8, 0x9000);
  std::string function_outside = good;
  // The descriptor's first field gives the lookup table's RVA, here turned into a file offset. The
  // new entry has its top bit clear, so it is still read as the address of a name.
  put64(function_outside, RAW + get32(good, RAW + 0) - VA, 0x7fff0000);  // the lookup table's entry
  std::string unterminated_name = good;
  // One DLL and the closing descriptor take 2 * 20 = 40 bytes, which stay intact. Everything after
  // them becomes 'x' up to the end of the file, so the name starts but no zero byte ends it. The
  // file keeps its length.
  unterminated_name.replace(RAW + 40, SECTION_SIZE - 40, std::string(SECTION_SIZE - 40, 'x'));
  std::string not_pe = good;
  not_pe[PE + 1] = 'X';
  const std::string dll = make_dll({{"qVersion", 1}});
  std::string export_name_outside = dll;
  const std::uint32_t export_directory = get32(dll, OPTIONAL + 112) - VA;
  // Offset 32 of the export directory leads to the name table, whose first entry is then pointed
  // outside the file.
  put32(export_name_outside, RAW + get32(dll, RAW + export_directory + 32) - VA, 0x7fff0000);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"only the DOS signature", "MZ"},
      {"cut inside the headers", good.substr(0, 0x100)},
      {"cut inside the section", good.substr(0, 0x410)},
      {"name outside the file", name_outside},
      {"table outside the image", table_outside},
      {"function name outside the file", function_outside},
      {"name without its end", unterminated_name},
      {"no PE signature", not_pe},
  };
  for (const auto& c : cases) EXPECT_FALSE(imports_of(c.bytes)) << c.what;
  EXPECT_FALSE(exports_of(export_name_outside));
  // With no imports the two closing descriptors take 24 and 32 bytes, which puts the export
  // directory at file offset 0x438. The cut at 0x420 comes before it, while the headers still
  // refer to it.
  EXPECT_FALSE(exports_of(dll.substr(0, 0x420)));
}

// The allowed set is matched without regard to case. A name outside it is reported once, in the
// spelling and position of its first appearance.
TEST(WindowsImports, DllNamesOutsideTheSetIgnoreCaseAndRepeats) {
  const std::string_view allowed[] = {"Qt6Core.dll", "kernel32.dll"};
  EXPECT_EQ(dlls_outside({"QT6CORE.DLL", "KERNEL32.dll", "Qt6Network.dll", "qt6network.dll", "x.dll"}, allowed),
            (std::vector<std::string>{"Qt6Network.dll", "x.dll"}));
}

TEST(WindowsImports, TheInstalledSetHoldsQtTheRuntimeAndWindowsOwn) {
  const std::vector<std::string> names{"Qt6Widgets.dll", "libstdc++-6.dll", "libwinpthread-1.dll", "KERNEL32.dll"};
  EXPECT_TRUE(dlls_outside(names, installed_windows_dlls()).empty());
  // The two smaller sets are checked for what they must leave out: Windows' own DLLs do not belong
  // to the installed set, nor Qt to the system set. The combined set above accepts both kinds.
  EXPECT_TRUE(dlls_outside({"KERNEL32.dll"}, installed_dlls()).size() == 1);
  EXPECT_TRUE(dlls_outside({"Qt6Core.dll"}, system_dlls()).size() == 1);
}

// The test program itself is a real executable of the platform: a PE file made by the Windows
// toolchain, or an ELF file.
TEST(WindowsImports, ReadsTheRealExecutableOfThisPlatform) {
  const auto path = current_executable_path();
  ASSERT_TRUE(path);
  // Binary mode is needed on Windows, where text mode would translate line ends and stop the bytes
  // from matching the file.
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
#ifdef _WIN32
  ASSERT_TRUE(is_windows_executable(bytes.str()));
  const auto dlls = imports_of(bytes.str());
  ASSERT_TRUE(dlls) << dlls.error();
  // Borrows dlls_outside for a comparison without regard to case: an empty result means that the
  // name equals kernel32.dll in some spelling.
  const auto kernel32 = std::ranges::find_if(*dlls, [](const ImportedDll& d) {
    return dlls_outside({d.name}, std::vector<std::string_view>{"kernel32.dll"}).empty();
  });
  ASSERT_NE(kernel32, dlls->end());
  // What a program built by mingw-w64 takes from kernel32 by name in its start-up code.
  EXPECT_NE(std::ranges::find(kernel32->functions, ImportedFunction{"GetLastError", std::nullopt}),
            kernel32->functions.end());
#else
  EXPECT_FALSE(is_windows_executable(bytes.str()));
#endif
}

// A text that does not parse marks the test as failed but gives back an empty list, so the caller
// runs on without reading a missing value.
ExportList list_of(std::string_view text) {
  auto list = ExportList::parse(text);
  EXPECT_TRUE(list) << list.error();
  return list ? *list : ExportList{};
}

TEST(ExportList, TextReadsBackAsTheSameList) {
  ExportList list;
  list.add("Qt6Core.dll", {{"qVersion", 1}, {"", 9}, {"_ZN7QString6appendE5QChar", 2}});
  list.add("libgcc_s_seh-1.dll", {});
  // Named functions come first, sorted by bytes, which puts '_' before 'q'; those known only by
  // ordinal follow. A DLL without functions keeps its heading, so it still counts as covered by
  // the list.
  EXPECT_EQ(list.text(), "[Qt6Core.dll]\n_ZN7QString6appendE5QChar @2\nqVersion @1\n@9\n[libgcc_s_seh-1.dll]\n");
  EXPECT_EQ(list_of("# a comment\n" + list.text()).text(), list.text());
  // Windows line ends are accepted and written back as plain line feeds. Only the last part, after
  // a space, is the ordinal, so a name may itself contain '@'.
  EXPECT_EQ(list_of("[a.dll]\r\nname@with@at @3\r\nplain\r\n").text(), "[a.dll]\nname@with@at @3\nplain\n");
  // A second heading for the same DLL is an error even in other capitals: [A.DLL] repeats [a.dll].
  for (const char* bad : {"name before any DLL\n", "[a.dll]\nname @x\n", "[a.dll]\n[A.DLL]\n", "[a.dll]\ntwo words\n",
                          "[]\n", "[a.dll\n"}) {
    EXPECT_FALSE(ExportList::parse(bad)) << bad;
  }
}

// After a change of the DLLs the list keeps what every installation has: what the earlier DLLs
// and the new ones both export.
TEST(ExportList, KeepsOnlyWhatBothHave) {
  ExportList earlier = list_of(
      "[Qt6Core.dll]\nkept @1\nmoved @2\ndropped @3\n@10\n@11\n[libserialport-0.dll]\nsp_open @1\n[gone.dll]\nf @1\n");
  const ExportList now = list_of("[QT6CORE.DLL]\nkept @1\nmoved @5\nadded @6\n@10\n[libserialport-0.dll]\nsp_open @1\n");
  // The count is of entries lost altogether. "moved" has ordinal 2 in one list and 5 in the other,
  // so its ordinal can no longer be relied on; the name survives, and it is not counted.
  EXPECT_EQ(earlier.keep_common(now), 3u);  // "dropped", @11 and gone.dll's f; "moved" stays by name
  EXPECT_EQ(earlier.text(), "[Qt6Core.dll]\nkept @1\nmoved\n@10\n[libserialport-0.dll]\nsp_open @1\n");
  EXPECT_TRUE(earlier.missing_from(now).empty());
  // The other direction: "added" is absent from the earlier list, and "moved" is there by name but
  // not as ordinal 5, which is reported separately. The DLL is spelled as in the list being asked.
  EXPECT_EQ(now.missing_from(earlier), (std::vector<std::string>{"QT6CORE.DLL: added", "QT6CORE.DLL: moved as ordinal 5"}));
}

// The release command against an installed DLL set made of tiny DLLs, and executables that need
// more or less of it.
class SignWindowsExecutable : public ::testing::Test {
 protected:
  // The order matters: the DLL files must exist before "exports" reads them, and sign() needs both
  // the key and the list made here. A failed ASSERT in SetUp keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(run({"keygen", path("maker.key")}), 0) << err_.str();
    write_installed_dlls(folder_, {});
    ASSERT_EQ(run({"exports", path("installed-exports.txt"), folder_.string()}), 0) << err_.str();
  }

  // Every DLL of the installed set, each exporting a few functions; `change` edits them first.
  void write_installed_dlls(const fs::path& folder,
                            const std::function<void(std::map<std::string, std::vector<PeExport>>&)>& change) {
    std::map<std::string, std::vector<PeExport>> dlls;
    // Gives every installed DLL at least one export; the DLLs that the tests import more from are
    // overwritten below.
    for (const std::string_view dll : installed_dlls()) dlls[std::string(dll)] = {{"DllMain", 1}};
    dlls["Qt6Core.dll"] = {{"qVersion", 1}, {"_ZN7QString6appendE5QChar", 2}, {"", 40}};
    dlls["libstdc++-6.dll"] = {{"_ZSt4cout", 1}, {"_ZdlPv", 2}};
    dlls["libwinpthread-1.dll"] = {{"pthread_create", 1}, {"nanosleep", 2, "msvcrt.nanosleep_fwd"}};
    // Callers pass {} for "no change", which makes an empty std::function; calling that would
    // throw.
    if (change) change(dlls);
    fs::create_directories(folder);
    for (const auto& [name, exports] : dlls) {
      // Spelled as a build might: names are compared without regard to case.
      std::string file = name == "Qt6Core.dll" ? "QT6CORE.DLL" : name;
      // The stream is a temporary, so the file is flushed and closed at the end of the statement,
      // before a command reads it.
      std::ofstream(folder / file, std::ios::binary | std::ios::trunc) << make_dll(exports);
    }
  }

  // Empties both streams first, so that a search in err_ sees the messages of the latest command
  // only.
  int run(const std::vector<std::string>& args) {
    out_.str({});
    err_.str({});
    return run_release_command(args, out_, err_);
  }
  std::string path(const char* name) const { return (temp_dir_.path() / name).string(); }

  // Removes the package of an earlier call, so a package found afterwards can only come from this
  // run. Tests may therefore call it repeatedly in a loop.
  int sign(const std::string& executable) {
    std::ofstream(path("brightpass.exe"), std::ios::binary | std::ios::trunc) << executable;
    fs::remove(path("package"));
    return run({"sign", "--platform", "windows", "--installed-exports", path("installed-exports.txt"), path("maker.key"),
                path("brightpass.exe"), "1.4.6", path("package")});
  }

  // Must stay declared before folder_, whose initializer uses it: members are initialized in the
  // order of declaration.
  testing::TempDir temp_dir_;
  fs::path folder_ = temp_dir_.path() / "dlls";
  std::ostringstream out_, err_;
};

// Covers both ways of importing from Qt6Core.dll: #40 exists only as an ordinal, while #2 is the
// ordinal of a function that also has a name. Windows' own DLLs are accepted whatever function is
// asked of them, here one made up for the test.
TEST_F(SignWindowsExecutable, SignsOneThatNeedsOnlyWhatInstallationsHave) {
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"qVersion", "_ZN7QString6appendE5QChar", "#40", "#2"}},
                          {"Qt6Widgets.dll", {"DllMain"}},
                          {"libstdc++-6.dll", {"_ZSt4cout"}},
                          {"libwinpthread-1.dll", {"nanosleep"}},  // forwarded there: exported all the same
                          {"KERNEL32.dll", {"AnyFunctionOfWindows"}},
                          "msvcrt.dll"},
                         {{"dbghelp.dll", {"SymInitialize"}}})),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(path("package")));
}

// The message has to name the DLL together with the function or ordinal, and with two DLLs at
// fault it has to name both instead of stopping at the first. For a DLL outside the set its name
// is enough.
TEST_F(SignWindowsExecutable, RefusesOneThatNeedsMoreAndNamesTheDllAndTheFunction) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> named;
  } cases[] = {
      {"a missing function", make_pe({{"Qt6Core.dll", {"qVersion", "_ZN7QString8fromUtf8E"}}}),
       {"Qt6Core.dll: _ZN7QString8fromUtf8E"}},
      {"missing functions of two DLLs",
       make_pe({{"libstdc++-6.dll", {"_ZSt4cout", "_ZSt24__throw_out_of_range_fmtPKcz"}},
                {"Qt6Core.dll", {"qVersion", "_ZN7QString8fromUtf8E"}}}),
       {"libstdc++-6.dll: _ZSt24__throw_out_of_range_fmtPKcz", "Qt6Core.dll: _ZN7QString8fromUtf8E"}},
      {"a missing ordinal", make_pe({{"Qt6Core.dll", {"#41"}}}), {"Qt6Core.dll: ordinal 41"}},
      {"a missing delay-loaded function", make_pe({{"Qt6Core.dll", {"qVersion"}}}, {{"Qt6Gui.dll", {"qt_sendShortcut"}}}),
       {"Qt6Gui.dll: qt_sendShortcut"}},
      {"a missing DLL", make_pe({{"Qt6Core.dll", {"qVersion"}}, {"Qt6Network.dll", {"x"}}}), {"Qt6Network.dll"}},
      {"a missing delay-loaded DLL", make_pe({{"Qt6Core.dll", {"qVersion"}}}, {"Qt6Network.dll"}), {"Qt6Network.dll"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(c.bytes), 1) << c.what;
    for (const std::string& name : c.named)
      EXPECT_NE(err_.str().find(name), std::string::npos) << c.what << ": " << err_.str();
    // A refusal must leave no package behind; sign() has cleared the path beforehand.
    EXPECT_FALSE(fs::exists(path("package"))) << c.what;
  }
}

// Three states of the list are refused: one that lacks a DLL which the executable imports, one
// that does not parse, where the message gives file and line, and one that is gone. In the first,
// qVersion stands without an ordinal, which is valid, so only libstdc++-6.dll is at fault.
TEST_F(SignWindowsExecutable, RefusesWhatTheListDoesNotCover) {
  std::ofstream(path("installed-exports.txt"), std::ios::binary | std::ios::trunc) << "[Qt6Core.dll]\nqVersion\n";
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"qVersion"}}, {"libstdc++-6.dll", {"_ZSt4cout"}}})), 1);
  EXPECT_NE(err_.str().find("libstdc++-6.dll: not in the export list"), std::string::npos) << err_.str();
  std::ofstream(path("installed-exports.txt"), std::ios::binary | std::ios::trunc) << "qVersion without a DLL\n";
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"qVersion"}}})), 1);
  EXPECT_NE(err_.str().find("installed-exports.txt: line 1"), std::string::npos) << err_.str();
  fs::remove(path("installed-exports.txt"));
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"qVersion"}}})), 1);
  EXPECT_FALSE(fs::exists(path("package")));
}

// The cut at 0x100 falls inside the optional header, which runs from 0x58 to 0x148, so the section
// table is gone.
TEST_F(SignWindowsExecutable, RefusesADamagedOne) {
  EXPECT_EQ(sign(make_pe({"Qt6Core.dll"}).substr(0, 0x100)), 1);
  EXPECT_NE(err_.str().find("unreadable Windows executable"), std::string::npos) << err_.str();
}

// A newer build of the DLLs, in a new installer: the list keeps what both builds export, since
// installations of the earlier installer keep the earlier DLLs.
TEST_F(SignWindowsExecutable, NewerDllsNeverWidenWhatUpdatesMayImport) {
  const fs::path newer = temp_dir_.path() / "newer";
  write_installed_dlls(newer, [](auto& dlls) {
    // Three changes at once: ordinal 40 disappears, a new function takes ordinal 2, and the
    // function that had 2 moves to 3. Only qVersion keeps both name and ordinal.
    dlls["Qt6Core.dll"] = {{"qVersion", 1}, {"_ZN7QString8fromUtf8E", 2}, {"_ZN7QString6appendE5QChar", 3}};
  });
  // The earlier list names an ordinal the newer Qt6Core.dll lacks: the build must say so.
  EXPECT_EQ(run({"check-exports", path("installed-exports.txt"), newer.string()}), 1);
  EXPECT_NE(err_.str().find("Qt6Core.dll: ordinal 40"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("Qt6Core.dll: _ZN7QString6appendE5QChar as ordinal 2"), std::string::npos) << err_.str();

  // The list already exists, so this run narrows it to what both builds share: qVersion with
  // ordinal 1 and the moved function by name alone. That is why the check then passes for the
  // newer folder and still passes for the earlier one; a list written afresh from the newer DLLs
  // would fail the second check.
  ASSERT_EQ(run({"exports", path("installed-exports.txt"), newer.string()}), 0) << err_.str();
  EXPECT_EQ(run({"check-exports", path("installed-exports.txt"), newer.string()}), 0) << err_.str();
  EXPECT_EQ(run({"check-exports", path("installed-exports.txt"), folder_.string()}), 0) << err_.str();
  // What only the newer DLLs export stays out; what both export stays in, by name.
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"_ZN7QString8fromUtf8E"}}})), 1);
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"#40"}}})), 1);
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"#2"}}})), 1);  // ordinal 2 is another function now
  EXPECT_EQ(sign(make_pe({{"Qt6Core.dll", {"qVersion", "#1", "_ZN7QString6appendE5QChar"}}})), 0) << err_.str();
}

TEST_F(SignWindowsExecutable, ExportsNeedsEveryInstalledDll) {
  const fs::path partial = temp_dir_.path() / "partial";
  write_installed_dlls(partial, {});
  // The file was written in capitals, and a case-sensitive file system finds it only in that
  // spelling. The error message below uses the name from the installed set.
  fs::remove(partial / "QT6CORE.DLL");
  EXPECT_EQ(run({"exports", path("new-list.txt"), partial.string()}), 1);
  EXPECT_NE(err_.str().find("Qt6Core.dll is in none of the folders"), std::string::npos) << err_.str();
  // A failed run must not leave a partial list, which would later be taken for what installations
  // have.
  EXPECT_FALSE(fs::exists(path("new-list.txt")));
  // Each DLL is taken from the first folder that holds it.
  write_installed_dlls(temp_dir_.path() / "qt", {});
  // Now the second folder supplies the missing Qt6Core.dll, while the other DLLs are already found
  // in the first one.
  EXPECT_EQ(run({"exports", path("new-list.txt"), partial.string(), (temp_dir_.path() / "qt").string()}), 0)
      << err_.str();
  std::ifstream in(path("new-list.txt"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The heading has the spelling of the installed set, not that of the file QT6CORE.DLL, and the
  // section holds both named functions and the nameless ordinal 40.
  EXPECT_NE(text.str().find("[Qt6Core.dll]\n_ZN7QString6appendE5QChar @2\nqVersion @1\n@40\n"), std::string::npos)
      << text.str();
}

}  // namespace
}  // namespace brightpass::release
