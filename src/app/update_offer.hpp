// The update offer: the question box shown at start-up when the update service has a newer
// version.
// Threads: GUI thread only, before the window opens.
#pragma once

#include <string_view>

namespace brightpass {

inline constexpr std::string_view UPDATE_OFFER_TITLE = "Brightpass Update available";
inline constexpr std::string_view UPDATE_OFFER_TEXT =
    "An update for the Brightpass Configuration App is available. Would you like to install it?";

// Blocks until answered; true for Yes. A box that cannot be shown is a fatal fault.
bool offer_update();

}  // namespace brightpass
