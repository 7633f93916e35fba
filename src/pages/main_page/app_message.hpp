// The application's message type: the two focus messages of the Tab key, and the page's own
// messages. Values, copied freely.
// Threads: built on any thread, handled on the GUI thread only.
#pragma once

#include <string>
#include <variant>

#include "pages/main_page/page_message.hpp"

namespace brightpass {

struct FocusPrevious {
  bool operator==(const FocusPrevious&) const = default;
};
struct FocusNext {
  bool operator==(const FocusNext&) const = default;
};

// The PageMessage alternative is the page's wrapper ("MainPage" in the debug form).
using AppMessage = std::variant<FocusPrevious, FocusNext, PageMessage>;

// "FocusPrevious", "FocusNext" or "MainPage(" + the page message's debug form + ")".
std::string debug_string(const AppMessage& message);

}  // namespace brightpass
