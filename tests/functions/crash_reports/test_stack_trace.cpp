/*
 * Checks how a source path recorded in debug information is shown in a report, so that it reveals
 * no folder of the building machine. Each case hands source_path_in_report one recorded path and
 * the possible project roots and compares the exact result. Nothing is read from disk, so paths in
 * Windows and Linux form are tested alike on either system.
 */
#include "functions/crash_reports/stack_trace.hpp"

#include <gtest/gtest.h>

namespace brightpass {
namespace {

struct PathCase {
  const char* name;
  const char* recorded;
  // Folders that count as the project's root, with or without a final slash. When several match,
  // the longest one is removed: "build/src/base/fault.cpp" with "" and "build/" becomes
  // "src/base/fault.cpp".
  std::vector<std::string_view> project_roots;
  const char* shown;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class StackTracePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(StackTracePath, NamesNoFolderOfTheBuildingMachine) {
  const PathCase& c = GetParam();
  EXPECT_EQ(source_path_in_report(c.recorded, c.project_roots), c.shown);
}

// Project files lose their root after "." and ".." are resolved and backslashes are read as
// slashes. Outside the project, a header is shown from below its include folder, another absolute
// path shrinks to its file name, and a relative one stays but for a leading "../". A root must
// match whole folders, so "/work/app" does not cover "/work/application", and "/" alone matches
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, StackTracePath,
    ::testing::Values(
        PathCase{"project_file_absolute", "/work/app/src/base/fault.cpp", {"/work/app/"}, "src/base/fault.cpp"},
        PathCase{"project_file_through_the_build_folder", "/work/app/build/../src/base/fault.cpp", {"", "/work/app/"},
                 "src/base/fault.cpp"},
        PathCase{"project_file_relative_to_the_build_folder", "../tests/functions/crash_reports/crash_driver.cpp", {"../"},
                 "tests/functions/crash_reports/crash_driver.cpp"},
        PathCase{"project_file_already_mapped", "src/base/fault.cpp", {""}, "src/base/fault.cpp"},
        PathCase{"project_file_mapped_under_a_mapped_build_folder", "build/src/base/fault.cpp", {"", "build/"},
                 "src/base/fault.cpp"},
        PathCase{"project_file_mapped_to_dot", "./build/./src/base/fault.cpp", {"./", "./build/"},
                 "src/base/fault.cpp"},
        PathCase{"project_file_on_a_windows_drive", "C:\\build\\app\\src\\base\\fault.cpp", {"C:/build/app/"},
                 "src/base/fault.cpp"},
        PathCase{"linux_compiler_header", "/usr/include/c++/12/bits/stl_vector.h", {"/work/app/"},
                 "c++/12/bits/stl_vector.h"},
        PathCase{"mingw_compiler_header", "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++/bits/std_function.h",
                 {"/work/app/"}, "c++/bits/std_function.h"},
        PathCase{"library_cache_header", "/home/ann/.cache/brightpass-windows/headers/include/boost/stacktrace/frame.hpp",
                 {"/work/app/"}, "boost/stacktrace/frame.hpp"},
        PathCase{"library_cache_source_mapped", "build/curl/lib/easy.c", {"/work/app/"}, "build/curl/lib/easy.c"},
        PathCase{"system_library_source_relative", "../sysdeps/nptl/libc_start_call_main.h", {"/work/app/"},
                 "sysdeps/nptl/libc_start_call_main.h"},
        PathCase{"other_absolute_source", "/home/ann/src/lib/a.c", {"/work/app/"}, "a.c"},
        PathCase{"other_windows_source", "C:\\Users\\Ann\\lib\\a.c", {"/work/app/"}, "a.c"},
        PathCase{"root_of_the_file_system_is_no_project", "/home/ann/lib/a.c", {"/"}, "a.c"},
        PathCase{"project_root_is_a_folder_not_a_prefix", "/work/application/src/a.cpp", {"/work/app"}, "a.cpp"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
