// What a handled message asks the window to do next.
#pragma once

namespace brightpass {

enum class Command { None, FocusNext, FocusPrevious, CloseWindow };

}  // namespace brightpass
