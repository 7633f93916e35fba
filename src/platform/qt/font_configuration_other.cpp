#include "platform/qt/font_configuration.hpp"

namespace brightpass {

// Windows' font database comes from the system, not from files read at start-up.
std::jthread read_font_configuration_ahead() { return {}; }

}  // namespace brightpass
