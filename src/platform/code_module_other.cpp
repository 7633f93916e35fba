/*
 * Asks the dynamic linker, through dladdr, which loaded object holds the address.
 */
#include "platform/code_module.hpp"

#include <dlfcn.h>

#include <string_view>

namespace brightpass {

std::optional<CodeModule> code_module(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  const std::string_view path = info.dli_fname;
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  return CodeModule{std::string(path.substr(path.find_last_of('/') + 1)),
                    reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase),
                    true};
}

}  // namespace brightpass
