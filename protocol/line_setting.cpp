/*
 * Computes transmission times and display text for a line setting.
 */
#include "line_setting.h"

namespace velmora {

std::chrono::microseconds LineTime(size_t count, LineSetting line) {
    const long long bitsPerByte = line.parity == 'N' ? 10 : 11;
    const long long baud = line.baud > 0 ? line.baud : 9600;
    // Eight bytes at 9600 N are 80 bits, giving 8333 microseconds, rounded down.
    return std::chrono::microseconds(static_cast<long long>(count) * bitsPerByte * 1000000 / baud);
}

std::string LineText(LineSetting line) {
    return std::to_string(line.baud) + " " + line.parity;
}

}  // namespace velmora
