#include "platform/serial_flow_control.hpp"

#include <libserialport.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#endif

namespace brightpass {

#ifdef _WIN32

bool clear_hardware_flow_control(sp_port* port) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (sp_get_port_handle(port, &handle) != SP_OK) return false;
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(handle, &settings)) return false;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutxDsrFlow = FALSE;
  // "Enable" holds a line asserted, where handshaking would move it: DTR must not drop while the
  // port may still run at 1200 baud, or a Leonardo jumps to its bootloader.
  if (settings.fRtsControl == RTS_CONTROL_HANDSHAKE || settings.fRtsControl == RTS_CONTROL_TOGGLE) {
    settings.fRtsControl = RTS_CONTROL_ENABLE;
  }
  if (settings.fDtrControl == DTR_CONTROL_HANDSHAKE) settings.fDtrControl = DTR_CONTROL_ENABLE;
  return SetCommState(handle, &settings) != 0;
}

#else

bool clear_hardware_flow_control(sp_port* port) {
  int descriptor = -1;
  if (sp_get_port_handle(port, &descriptor) != SP_OK) return false;
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) return false;
  if ((settings.c_cflag & CRTSCTS) == 0) return true;
  settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  return tcsetattr(descriptor, TCSANOW, &settings) == 0;
}

#endif

}  // namespace brightpass
