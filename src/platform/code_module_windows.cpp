#include "platform/code_module.hpp"

#include <string_view>

#include "platform/utf16_windows.hpp"

namespace brightpass {

namespace {

// GetModuleFileNameW cuts a long path to the buffer without failing; a cut path is tried again
// with a larger buffer.
std::wstring module_path(HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::optional<CodeModule> code_module(const void* address) {
  HMODULE module = nullptr;
  // Without a reference of its own: the lookup must not keep a module loaded.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    return std::nullopt;
  }
  const std::wstring path = module_path(module);
  if (path.empty()) return std::nullopt;
  const std::wstring_view name = std::wstring_view(path).substr(path.find_last_of(L"\\/") + 1);
  // A module's handle is its load address.
  return CodeModule{utf8_from_utf16(name),
                    reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module),
                    module == GetModuleHandleW(nullptr)};
}

}  // namespace brightpass
