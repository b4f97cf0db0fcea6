#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace velmora {

// A serial line setting: baud rate and parity letter (8 data bits, one stop bit).
struct LineSetting {
    int baud = 9600;
    char parity = 'N';
};

inline bool operator==(LineSetting a, LineSetting b) {
    return a.baud == b.baud && a.parity == b.parity;
}
inline bool operator!=(LineSetting a, LineSetting b) {
    return !(a == b);
}

// The time `count` bytes take on the line: a start bit, 8 data bits, the parity bit if
// any and a stop bit each.
std::chrono::microseconds LineTime(size_t count, LineSetting line);

// "9600 N" as messages and tables write a line setting.
std::string LineText(LineSetting line);

}  // namespace velmora
