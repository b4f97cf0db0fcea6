/*
 * Translates between baud rates and termios speed codes by searching one table, so a pair added
 * there works in both directions.
 */
#include "termios_speed.h"

namespace velmora::sim {
namespace {

struct SpeedEntry {
    speed_t speed;
    int baud;
};
constexpr SpeedEntry kSpeeds[] = {
    {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
    {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
};

}  // namespace

speed_t TermiosSpeed(int baud) {
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.baud == baud) {
            return entry.speed;
        }
    }
    // An unlisted rate does not survive a round trip: 14400 comes back from TermiosBaud as 9600.
    return B9600;
}

int TermiosBaud(speed_t speed) {
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.speed == speed) {
            return entry.baud;
        }
    }
    return 0;
}

}  // namespace velmora::sim
