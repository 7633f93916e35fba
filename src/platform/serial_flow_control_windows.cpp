#include "platform/serial_flow_control.hpp"

#include <libserialport.h>
#include <windows.h>

namespace brightpass {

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

}  // namespace brightpass
