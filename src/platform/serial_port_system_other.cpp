#include "platform/serial_port_system.hpp"

#include <libserialport.h>

#include <cerrno>

namespace brightpass {

bool names_no_device(int code) { return code == ENOENT; }

const char* usb_product_description(sp_port* port) { return sp_get_port_usb_product(port); }

std::string last_serial_error_text() {
  char* message = sp_last_error_message();
  std::string text(message != nullptr ? message : "");
  sp_free_error_message(message);
  return text;
}

}  // namespace brightpass
