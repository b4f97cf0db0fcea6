#pragma once

#include <termios.h>

namespace velmora::sim {

// The termios speed of a baud rate; B9600 for a rate termios does not name.
speed_t TermiosSpeed(int baud);
// The baud rate of a termios speed; 0 for none of the serial rates.
int TermiosBaud(speed_t speed);

}  // namespace velmora::sim
