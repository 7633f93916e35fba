#include "windows_imports.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/current_executable.hpp"
#include "release_command.hpp"
#include "temp_dir.hpp"

namespace brightpass::release {
namespace {

void put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xff);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// A small PE32+ file, laid out as a linker does: one section holding the import table, then the
// delay-load table, then the DLL names.
std::string make_pe(const std::vector<std::string>& imports, const std::vector<std::string>& delay_imports = {}) {
  constexpr std::uint32_t pe = 0x40, optional = pe + 24, optional_size = 240, section_table = optional + optional_size;
  constexpr std::uint32_t raw = 0x400, va = 0x1000, section_size = 0x1000;
  std::string b(raw + section_size, '\0');
  b[0] = 'M', b[1] = 'Z';
  put32(b, 0x3c, pe);
  b.replace(pe, 4, std::string("PE\0\0", 4));
  put16(b, pe + 4, 0x8664);
  put16(b, pe + 6, 1);  // sections
  put16(b, pe + 20, optional_size);
  put16(b, optional, 0x20b);
  put32(b, optional + 108, 16);  // data directories

  const std::uint32_t import_table = 0, delay_table = import_table + 20 * (imports.size() + 1);
  std::uint32_t names = delay_table + 32 * (delay_imports.size() + 1);
  auto add_name = [&](const std::string& name) {
    b.replace(raw + names, name.size(), name);
    const std::uint32_t rva = va + names;
    names += static_cast<std::uint32_t>(name.size()) + 1;
    return rva;
  };
  for (std::size_t i = 0; i < imports.size(); ++i) put32(b, raw + import_table + 20 * i + 12, add_name(imports[i]));
  for (std::size_t i = 0; i < delay_imports.size(); ++i)
    put32(b, raw + delay_table + 32 * i + 4, add_name(delay_imports[i]));
  put32(b, optional + 112 + 8 * 1, va + import_table);
  if (!delay_imports.empty()) put32(b, optional + 112 + 8 * 13, va + delay_table);

  b.replace(section_table, 6, ".idata");
  put32(b, section_table + 8, section_size);
  put32(b, section_table + 12, va);
  put32(b, section_table + 16, section_size);
  put32(b, section_table + 20, raw);
  return b;
}

TEST(WindowsImports, ReadsTheImportAndDelayLoadTablesInOrder) {
  const auto dlls = imported_dlls(make_pe({"Qt6Core.dll", "KERNEL32.dll"}, {"dbghelp.dll"}));
  ASSERT_TRUE(dlls) << dlls.error();
  EXPECT_EQ(*dlls, (std::vector<std::string>{"Qt6Core.dll", "KERNEL32.dll", "dbghelp.dll"}));
}

TEST(WindowsImports, DamagedFilesAreErrorsNotGuesses) {
  const std::string good = make_pe({"Qt6Core.dll"});
  std::string name_outside = good;
  put32(name_outside, 0x400 + 12, 0x7fff0000);
  std::string table_outside = good;
  put32(table_outside, 0x40 + 24 + 112 + 8, 0x9000);
  std::string unterminated_name = good;
  unterminated_name.replace(0x400 + 40, 0x1000 - 40, std::string(0x1000 - 40, 'x'));
  std::string not_pe = good;
  not_pe[0x41] = 'X';
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"only the DOS signature", "MZ"},
      {"cut inside the headers", good.substr(0, 0x100)},
      {"cut inside the section", good.substr(0, 0x410)},
      {"name outside the file", name_outside},
      {"table outside the image", table_outside},
      {"name without its end", unterminated_name},
      {"no PE signature", not_pe},
  };
  for (const auto& c : cases) EXPECT_FALSE(imported_dlls(c.bytes)) << c.what;
}

TEST(WindowsImports, DllNamesOutsideTheSetIgnoreCaseAndRepeats) {
  const std::string_view allowed[] = {"Qt6Core.dll", "kernel32.dll"};
  EXPECT_EQ(dlls_outside({"QT6CORE.DLL", "KERNEL32.dll", "Qt6Network.dll", "qt6network.dll", "x.dll"}, allowed),
            (std::vector<std::string>{"Qt6Network.dll", "x.dll"}));
}

TEST(WindowsImports, TheInstalledSetHoldsQtTheRuntimeAndWindowsOwn) {
  const std::vector<std::string> names{"Qt6Widgets.dll", "libstdc++-6.dll", "libwinpthread-1.dll", "KERNEL32.dll"};
  EXPECT_TRUE(dlls_outside(names, installed_windows_dlls()).empty());
}

// The test program itself is a real executable of the platform: a PE file made by the Windows
// toolchain, or an ELF file that the check leaves alone.
TEST(WindowsImports, ReadsTheRealExecutableOfThisPlatform) {
  const auto path = current_executable_path();
  ASSERT_TRUE(path);
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
#ifdef _WIN32
  ASSERT_TRUE(is_windows_executable(bytes.str()));
  const auto dlls = imported_dlls(bytes.str());
  ASSERT_TRUE(dlls) << dlls.error();
  EXPECT_TRUE(dlls_outside({"kernel32.dll"}, std::vector<std::string_view>(dlls->begin(), dlls->end())).empty());
#else
  EXPECT_FALSE(is_windows_executable(bytes.str()));
  EXPECT_TRUE(check_windows_imports(bytes.str()));
#endif
}

class SignWindowsExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream out, err;
    ASSERT_EQ(run_release_command({"keygen", (temp_dir_ / "maker.key").string()}, out, err), 0) << err.str();
  }
  int sign(const std::string& executable) {
    const auto path = temp_dir_ / "brightpass.exe";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << executable;
    err_.str({});
    std::ostringstream out;
    return run_release_command(
        {"sign", (temp_dir_ / "maker.key").string(), path.string(), "1.4.6", (temp_dir_ / "package").string()},
        out, err_);
  }
  testing::TempDir temp_dir_;
  std::ostringstream err_;
};

TEST_F(SignWindowsExecutable, SignsOneThatNeedsOnlyTheInstalledAndSystemDlls) {
  EXPECT_EQ(sign(make_pe({"Qt6Core.dll", "Qt6Widgets.dll", "libstdc++-6.dll", "KERNEL32.dll", "msvcrt.dll"})), 0)
      << err_.str();
}

TEST_F(SignWindowsExecutable, RefusesOneThatNeedsAnotherDllAndNamesIt) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"imported", make_pe({"Qt6Core.dll", "Qt6Network.dll"})},
      {"delay-loaded", make_pe({"Qt6Core.dll"}, {"Qt6Network.dll"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(c.bytes), 1) << c.what;
    EXPECT_NE(err_.str().find("Qt6Network.dll"), std::string::npos) << c.what << ": " << err_.str();
    EXPECT_FALSE(std::filesystem::exists(temp_dir_ / "package")) << c.what;
  }
}

TEST_F(SignWindowsExecutable, RefusesADamagedOne) {
  EXPECT_EQ(sign(make_pe({"Qt6Core.dll"}).substr(0, 0x100)), 1);
  EXPECT_NE(err_.str().find("unreadable Windows executable"), std::string::npos) << err_.str();
}

TEST_F(SignWindowsExecutable, LeavesALinuxExecutableUnchecked) {
  EXPECT_EQ(sign(std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(200, '\0')), 0) << err_.str();
}

}  // namespace
}  // namespace brightpass::release
