#include "platform/serial_flow_control.hpp"

#include <libserialport.h>
#include <termios.h>

namespace brightpass {

bool clear_hardware_flow_control(sp_port* port) {
  int descriptor = -1;
  if (sp_get_port_handle(port, &descriptor) != SP_OK) return false;
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) return false;
  if ((settings.c_cflag & CRTSCTS) == 0) return true;
  settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  return tcsetattr(descriptor, TCSANOW, &settings) == 0;
}

}  // namespace brightpass
