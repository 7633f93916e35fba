// The page's update handler: where every message takes effect on the page state.
// Threads: GUI thread only. Runs to its end, message boxes included, before the next message.
#pragma once

#include "main/app_message.hpp"
#include "main/command.hpp"
#include "main/settings.hpp"
#include "pages/main_page/main_page.hpp"
#include "pages/main_page/page_effects.hpp"

namespace brightpass {

Command update(MainPage& page, const AppMessage& message, PageEffects& effects, const Settings& settings);

}  // namespace brightpass
