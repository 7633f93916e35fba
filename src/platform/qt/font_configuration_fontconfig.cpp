#include <fontconfig/fontconfig.h>

#include "platform/qt/font_configuration.hpp"

namespace brightpass {

// FcInit keeps what it reads for the process: the toolkit's own call then finds it ready.
std::jthread read_font_configuration_ahead() {
  return std::jthread([] { FcInit(); });
}

}  // namespace brightpass
