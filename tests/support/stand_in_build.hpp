// Builds for the update tests to install: copies of a small real program (stand_in_build_main.cpp)
// that print the version written into them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brightpass::testing {

// The bytes of an executable that prints "<version>\n" when run. With `records_starts` it also
// appends "<version> <first argument, or restarted>\n" to the file "started" beside itself.
std::string stand_in_build(std::string_view version, bool records_starts = false);

// The program itself; run with "--echo-input" it copies its standard input to its output.
std::filesystem::path stand_in_build_program();

}  // namespace brightpass::testing
