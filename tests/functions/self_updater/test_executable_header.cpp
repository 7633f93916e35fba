/*
 * Checks how the leading bytes of a file are classified as a Windows or Linux x86-64 program, or
 * refused with a particular fault. A table feeds small synthetic PE and ELF images, each differing
 * from a good one in a field or by a cut, to executable_format_of. The last two tests go one level
 * up to check_update_executable, which compares the format found with the one this system needs
 * and reports a misfit as a PackageRefusal. One of them reads the running test binary itself, so
 * the synthetic images are not the sole evidence.
 */
#include "functions/self_updater/executable_header.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "functions/self_updater/update_package.hpp"
#include "platform/current_executable.hpp"
#include "program_headers.hpp"

namespace brightpass {
namespace {

using testing::ElfFields;
using testing::PeFields;
using testing::elf_program;
using testing::pe_program;

// expected holds either the format to be recognised or the fault to be reported, and the test body
// branches on which of the two it is.
struct Header {
  const char* name;
  std::string bytes;
  std::expected<ExecutableFormat, ExecutableFault> expected;
};

void PrintTo(const Header& h, std::ostream* os) { *os << h.name; }

// A size beyond the end returns the whole string, so a cut only shortens the image if it is
// smaller than the image.
std::string cut(std::string bytes, std::size_t size) { return bytes.substr(0, size); }

// Offset 0x3c of a DOS header holds the 4-byte little-endian file position of the PE signature.
// Only this pointer changes; the real PE header stays where it was.
std::string with_pe_header_at(std::uint32_t at) {
  std::string b = pe_program();
  testing::put_le(b, 0x3c, at, 4);
  return b;
}

class ExecutableHeader : public ::testing::TestWithParam<Header> {};

TEST_P(ExecutableHeader, IsReadAsItsKindOrRefusedWithTheReason) {
  const auto format = executable_format_of(GetParam().bytes);
  // Both branches use ASSERT before reading the result, because dereferencing an expected that
  // holds an error, or asking a good one for its error, is undefined.
  if (GetParam().expected) {
    ASSERT_TRUE(format) << executable_fault_text(format.error());
    EXPECT_EQ(*format, *GetParam().expected);
  } else {
    ASSERT_FALSE(format) << executable_format_text(*format);
    // Comparing the texts makes a failed case print both reasons in words.
    EXPECT_EQ(executable_fault_text(format.error()), executable_fault_text(GetParam().expected.error()));
  }
}

using enum ExecutableFault;
// Wraps the fault so that it converts to the error side of Header::expected.
const auto refused = [](ExecutableFault fault) { return std::unexpected(fault); };

// The cuts sit on field borders. 0x40 bytes just include the pointer at 0x3c (0x3c + 4 = 0x40) but
// nothing it points to; the subsystem takes two bytes at offset 68 of the optional header, so a
// cut at 69 leaves half of it. A pointer of 0xfffffff0 would wrap round in 32-bit sums, and must
// still read as Truncated. PeForI386 is wrong in both machine and magic and expects NotX64, so the
// processor is judged before the word size.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecutableHeader,
    ::testing::Values(
        Header{"WindowsGuiProgram", pe_program(), ExecutableFormat::WindowsX64},
        Header{"WindowsConsoleProgram", pe_program({.subsystem = 3}), ExecutableFormat::WindowsX64},
        Header{"LinuxPositionIndependentProgram", elf_program(), ExecutableFormat::LinuxX64},
        Header{"LinuxFixedAddressProgram", elf_program({.type = 2}), ExecutableFormat::LinuxX64},
        Header{"LinuxGnuAbiProgram", elf_program({.os_abi = 3}), ExecutableFormat::LinuxX64},
        Header{"Empty", "", refused(Truncated)},
        Header{"OnlyMz", "MZ", refused(Truncated)},
        Header{"PeCutBeforeItsHeader", cut(pe_program(), 0x40), refused(Truncated)},
        Header{"PeCutInsideTheCoffHeader", cut(pe_program(), 0x50), refused(Truncated)},
        Header{"PeCutBeforeTheSubsystem", cut(pe_program(), testing::PE_OPTIONAL_AT + 69), refused(Truncated)},
        Header{"PeHeaderOutsideTheFile", with_pe_header_at(0xfffffff0), refused(Truncated)},
        Header{"OptionalHeaderTooShortForASubsystem", pe_program({.optional_header_size = 60}), refused(Truncated)},
        Header{"DosProgramWithoutPeSignature", with_pe_header_at(0x100), refused(Unknown)},
        Header{"PeForI386", pe_program({.machine = 0x14c, .magic = 0x10b}), refused(NotX64)},
        Header{"PeForArm64", pe_program({.machine = 0xaa64}), refused(NotX64)},
        Header{"Pe32OnAmd64", pe_program({.magic = 0x10b}), refused(Not64Bit)},
        Header{"UnknownOptionalHeader", pe_program({.magic = 0x107}), refused(Unknown)},
        Header{"Dll", pe_program({.characteristics = 0x2022}), refused(NotAProgram)},
        Header{"ObjectNotAnImage", pe_program({.characteristics = 0x0020}), refused(NotAProgram)},
        Header{"NativeDriver", pe_program({.subsystem = 1}), refused(NotADesktopImage)},
        Header{"EfiApplication", pe_program({.subsystem = 10}), refused(NotADesktopImage)},
        Header{"ElfCutInsideIdent", cut(elf_program(), 10), refused(Truncated)},
        Header{"ElfCutInsideItsHeader", cut(elf_program(), 40), refused(Truncated)},
        Header{"Elf32", elf_program({.elf_class = 1}), refused(Not64Bit)},
        Header{"ElfBigEndian", elf_program({.data = 2}), refused(BigEndian)},
        Header{"ElfForFreeBsd", elf_program({.os_abi = 9}), refused(OtherSystem)},
        Header{"ElfForAarch64", elf_program({.machine = 183}), refused(NotX64)},
        Header{"ElfForI386", elf_program({.machine = 3}), refused(NotX64)},
        Header{"ElfRelocatableObject", elf_program({.type = 1}), refused(NotAProgram)},
        Header{"ElfCoreFile", elf_program({.type = 4}), refused(NotAProgram)},
        Header{"Script", "#!/bin/sh\nrm -rf ~\n", refused(Unknown)},
        Header{"Text", "new build", refused(Unknown)}),
    [](const auto& info) { return std::string(info.param.name); });

// Binary mode keeps Windows from translating line ends inside the program. A file that cannot be
// opened gives an empty string, which the table's Empty case expects as Truncated.
std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The test program is a real program of this build's own kind, made by the same toolchain as
// the app: this system's updates must be read as such.
TEST(ExecutableHeader, ThisBuildsOwnProgramIsOfItsOwnKind) {
  const auto path = current_executable_path();
  ASSERT_TRUE(path) << path.error();
  // own is an optional: it is empty on a processor for which no updates are made, and this test
  // then fails here.
  const auto own = own_executable_format();
  ASSERT_TRUE(own);
  const auto format = executable_format_of(read_whole(*path));
  ASSERT_TRUE(format) << executable_fault_text(format.error());
  EXPECT_EQ(*format, *own);
  EXPECT_TRUE(check_update_executable(read_whole(*path), own));
}

// Uses synthetic images for both directions, so the same test body holds on Windows and on Linux.
TEST(ExecutableHeader, AnUpdateMustBeAProgramOfThisSystem) {
  const auto own = own_executable_format();
  ASSERT_TRUE(own);
  const std::string own_kind = *own == ExecutableFormat::WindowsX64 ? pe_program() : elf_program();
  EXPECT_TRUE(check_update_executable(own_kind, own));
  EXPECT_EQ(check_update_executable(testing::program_of_the_other_system(), own),
            std::unexpected(PackageRefusal::NotForThisSystem));
  // A DLL has the right processor and system but is no program. The format is given explicitly so
  // that this line means the same on each system, and the detailed fault is reduced to
  // NotForThisSystem.
  EXPECT_EQ(check_update_executable(pe_program({.characteristics = 0x2022}), ExecutableFormat::WindowsX64),
            std::unexpected(PackageRefusal::NotForThisSystem));
  // Where no update is made (another processor), nothing fits.
  EXPECT_EQ(check_update_executable(own_kind, std::nullopt), std::unexpected(PackageRefusal::NotForThisSystem));
  // Pins the wording of the one reason that stands for all these misfits.
  EXPECT_EQ(update_package_refusal_text(PackageRefusal::NotForThisSystem),
            "The update's program is not for this computer");
}

}  // namespace
}  // namespace brightpass
