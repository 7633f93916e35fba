/*
 * Words system-category errors through windows_error_text and leaves those of other categories to
 * their own message().
 */
#include "platform/error_code_text.hpp"

#include "platform/windows_error_text.hpp"

namespace brightpass {

std::string error_code_text(const std::error_code& error) {
  if (error.category() == std::system_category()) return windows_error_text(static_cast<DWORD>(error.value()));
  return error.message();
}

}  // namespace brightpass
