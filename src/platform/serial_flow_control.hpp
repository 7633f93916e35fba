// Hardware flow control on an open serial port, through the operating system. Another program can
// leave a port with RTS/CTS handshaking on; libserialport then refuses every configuration that
// turns it off ("Not supported") and cannot clear it itself.
// Threads: the thread that owns the open port.
#pragma once

struct sp_port;

namespace brightpass {

// Turns off every hardware handshake of the open `port` (Linux: CRTSCTS; Windows: CTS and DSR
// output flow control, RTS and DTR handshaking), leaving its speed and the levels of DTR and RTS
// as they are: a line the driver was handshaking stays asserted until it is set off on purpose.
// False when the system refused; its error is then the calling thread's last OS error.
bool clear_hardware_flow_control(sp_port* port);

}  // namespace brightpass
