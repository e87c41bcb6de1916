#pragma once
// The raw line settings every serial descriptor of the program and the simulator gets:
// 115200 8N1, no echo, no line editing, no flow control, reads that never wait, and
// whatever waited in the line dropped.
namespace platform {

// False when the descriptor is not a terminal or refuses the settings.
bool make_raw_line(int fd);

} // namespace platform
