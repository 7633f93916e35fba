// What differs between systems in how a serial port is named and found, as libserialport reports
// it.
// Threads: any thread.
#pragma once

struct sp_port;

namespace brightpass {

// Whether the OS error `code` (libserialport's sp_last_error_code) says that no device has the
// name (Windows: file or path not found; elsewhere: ENOENT).
bool names_no_device(int code);

// The device's name as the system shows it, or null. Windows shows the driver's name for the
// device (which names a bootloader as such, while the board's own USB product string may not);
// other systems show the USB product string.
const char* usb_product_description(sp_port* port);

}  // namespace brightpass
