// Windows' description of a system error code, as UTF-8. Windows only.
// std::system_category().message and the other "A" functions give it in the ANSI code page,
// which on a French or German Windows is not UTF-8 ("Acc\xE8s refus\xE9"); the wide text is
// converted instead. Header only, so that a program built from a single platform file needs
// nothing more.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf16_windows.hpp"

namespace brightpass {

// In the user's language, without the line break and full stop that end Windows' texts.
inline std::string windows_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(code);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.remove_suffix(1);
  }
  std::string result = utf8_from_utf16(text);
  LocalFree(buffer);
  return result;
}

}  // namespace brightpass
