/*
 * Gives the message that the error's own category supplies for its code.
 */
#include "platform/error_code_text.hpp"

namespace brightpass {

std::string error_code_text(const std::error_code& error) { return error.message(); }

}  // namespace brightpass
