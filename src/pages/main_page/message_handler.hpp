// The page's message handler, `update`: where every message takes effect on the page state. Everything
// outside the state (boxes, links, the restart, device workers, faults) goes through `effects`,
// called synchronously; refused input leaves the state as it was.
// Threads: GUI thread only. Runs to its end, message boxes included, before the next message.
#pragma once

#include "base/settings.hpp"
#include "pages/main_page/app_message.hpp"
#include "pages/main_page/command.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/page_effects.hpp"

namespace brightpass {

// Returns FocusNext / FocusPrevious for the focus messages, CloseWindow once a restart after an
// update has started the new process, and None otherwise.
Command update(MainPage& page, const AppMessage& message, PageEffects& effects, const Settings& settings);

}  // namespace brightpass
