/*
 * Makes an executable of any short version by patching a copy of one built program in memory,
 * where the fixed-size field that begins with PREFIX is overwritten and the length stays the same.
 */
#include "stand_in_build.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brightpass::testing {

namespace {

constexpr std::string_view PREFIX = "BRIGHTPASS-STAND-IN-BUILD:";
constexpr std::size_t FIELD_SIZE = 64;  // the size of the array in stand_in_build_main.cpp

const std::string& program_bytes() {
  static const std::string bytes = [] {
    std::ifstream in(stand_in_build_program(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }();
  return bytes;
}

}  // namespace

std::filesystem::path stand_in_build_program() { return BRIGHTPASS_STAND_IN_BUILD; }

std::string stand_in_build(std::string_view version, bool records_starts) {
  std::string bytes = program_bytes();
  const auto at = bytes.find(PREFIX);
  // A second match would leave it unclear which field the program reads.
  if (at == std::string::npos || bytes.find(PREFIX, at + 1) != std::string::npos) {
    throw std::runtime_error("no single build field in " + stand_in_build_program().string());
  }
  std::string field = std::string(PREFIX) + std::string(version) + (records_starts ? "|record" : "");
  // PREFIX takes 26 of at most 63 characters, so a version may have 37, or 30 with "|record"; one
  // NUL always remains.
  if (field.size() >= FIELD_SIZE) throw std::runtime_error("version too long for a stand-in build");
  field.resize(FIELD_SIZE, '\0');
  bytes.replace(at, FIELD_SIZE, field);
  return bytes;
}

}  // namespace brightpass::testing
