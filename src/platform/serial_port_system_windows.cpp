#include "platform/serial_port_system.hpp"

#include <libserialport.h>
#include <winerror.h>

#include "platform/windows_error_text.hpp"

namespace brightpass {

bool names_no_device(int code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

const char* usb_product_description(sp_port* port) {
  if (const char* shown = sp_get_port_description(port)) return shown;
  return sp_get_port_usb_product(port);
}

std::string last_serial_error_text() { return windows_error_text(static_cast<DWORD>(sp_last_error_code())); }

}  // namespace brightpass
