#include "platform/code_module.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/current_executable.hpp"

namespace brightpass {
namespace {

// Where the C library's qsort returns to from its comparison: an address in the system's C
// library (a DLL on Windows, a shared object elsewhere).
const void* library_code = nullptr;

[[gnu::noinline]] int compare_ints(const void* a, const void* b) {
  library_code = __builtin_return_address(0);
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

const void* address_of(auto* function) { return reinterpret_cast<const void*>(function); }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST(CodeModule, CodeOfThisProgramIsInItsExecutableWithReadableSymbols) {
  const auto executable = current_executable_path();
  ASSERT_TRUE(executable) << executable.error();
  const std::optional<CodeModule> compare = code_module(address_of(&compare_ints));
  const std::optional<CodeModule> lookup = code_module(address_of(&code_module));
  ASSERT_TRUE(compare && lookup);

  EXPECT_EQ(compare->file_name, executable->filename().string());
  EXPECT_EQ(lookup->file_name, compare->file_name);
  EXPECT_TRUE(compare->symbols_readable);
  // Offsets are from one load address: they lie as far apart as the addresses do.
  EXPECT_EQ(compare->offset - lookup->offset,
            reinterpret_cast<std::uintptr_t>(address_of(&compare_ints)) -
                reinterpret_cast<std::uintptr_t>(address_of(&code_module)));
}

TEST(CodeModule, SystemLibraryIsNamedByItsFileNameAlone) {
  int values[] = {3, 1, 2};
  std::qsort(values, 3, sizeof(int), compare_ints);
  const auto executable = current_executable_path();
  ASSERT_TRUE(executable) << executable.error();

  const std::optional<CodeModule> library = code_module(library_code);
  ASSERT_TRUE(library);
  EXPECT_FALSE(library->file_name.empty());
  EXPECT_EQ(library->file_name.find_first_of("/\\"), std::string::npos) << library->file_name;
  EXPECT_NE(library->file_name, executable->filename().string());
  // The stack trace's reader reads no DLL's symbols, and every shared object's.
  EXPECT_EQ(library->symbols_readable, !lower(library->file_name).ends_with(".dll")) << library->file_name;
}

TEST(CodeModule, AddressOutsideEveryModuleHasNone) {
  EXPECT_FALSE(code_module(reinterpret_cast<const void*>(std::uintptr_t{16})));
}

}  // namespace
}  // namespace brightpass
