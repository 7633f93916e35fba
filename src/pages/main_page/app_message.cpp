#include "pages/main_page/app_message.hpp"

#include "base/overloaded.hpp"

namespace brightpass {

std::string debug_string(const AppMessage& message) {
  return std::visit(overloaded{
                        [](const FocusPrevious&) { return std::string("FocusPrevious"); },
                        [](const FocusNext&) { return std::string("FocusNext"); },
                        [](const PageMessage& page) { return "MainPage(" + debug_string(page) + ")"; },
                    },
                    message);
}

}  // namespace brightpass
