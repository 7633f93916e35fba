// Whether a text is well-formed UTF-8: what every text the app shows or sends must be, whatever
// the bytes it was made from. Shared by the tests and the fuzz targets.
#pragma once

#include <cstddef>
#include <string_view>

namespace brightpass::testing {

// Well-formed UTF-8 (Unicode 15, table 3-7): no overlong form, no surrogate, nothing above
// U+10FFFF, no cut character.
inline bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t trailing = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      trailing = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      trailing = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      trailing = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i <= trailing) return false;  // the character is cut
    for (std::size_t k = 1; k <= trailing; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if (t < low || t > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    i += trailing + 1;
  }
  return true;
}

}  // namespace brightpass::testing
