#include "platform/serial_port_system.hpp"

#include <libserialport.h>

#include <cerrno>

namespace brightpass {

bool names_no_device(int code) { return code == ENOENT; }

const char* usb_product_description(sp_port* port) { return sp_get_port_usb_product(port); }

}  // namespace brightpass
