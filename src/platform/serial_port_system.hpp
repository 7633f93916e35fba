// What differs between systems in how a serial port is named and found, and in how its errors
// read, as libserialport reports them.
// Threads: any thread.
#pragma once

#include <string>

struct sp_port;

namespace brightpass {

// Whether the OS error `code` (libserialport's sp_last_error_code) says that no device has the
// name (Windows: file or path not found; elsewhere: ENOENT).
bool names_no_device(int code);

// The device's name as the system shows it, or null. Windows shows the driver's name for the
// device (which names a bootloader as such, while the board's own USB product string may not);
// other systems show the USB product string.
const char* usb_product_description(sp_port* port);

// The system's text, as UTF-8, for the calling thread's last failure in libserialport; read it
// right after the failing call. Windows: the text of sp_last_error_code() in the user's language
// (the library's own text is in the ANSI code page, not UTF-8); elsewhere the library's text.
// Empty when the system has none.
std::string last_serial_error_text();

}  // namespace brightpass
