#include "platform/serial_port_system.hpp"

#include <libserialport.h>
#include <winerror.h>

namespace brightpass {

bool names_no_device(int code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

const char* usb_product_description(sp_port* port) {
  if (const char* shown = sp_get_port_description(port)) return shown;
  return sp_get_port_usb_product(port);
}

}  // namespace brightpass
