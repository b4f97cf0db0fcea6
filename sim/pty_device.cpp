/*
 * Runs the sensor's end of a pseudo-terminal. Open creates the master, sets the line through the
 * device side and closes that side again; the master stays open until the destructor. The later
 * calls read the line setting and the hang-up state from the master, while DiscardUnread reopens
 * the device by its stored path. Open must have succeeded before they are of use.
 */
#include "pty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "termios_speed.h"

namespace velmora::sim {
namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

bool PeerLine::Matches(const LineSetting& own) const {
    if (baud != own.baud || !eightBitsOneStop) {
        return false;
    }
    // 'E' doesn't test parityEnable, because the driver may have cleared it; a peer set to no
    // parity therefore matches an 'E' sensor too.
    switch (own.parity) {
        case 'O':
            return odd;
        case 'E':
            return !odd;
        default:
            return !odd && !parityEnable;
    }
}

std::string PeerLine::Describe() const {
    std::string text = std::to_string(baud) + " ";
    text += odd ? "O" : parityEnable ? "E" : "N/E";
    if (!eightBitsOneStop) {
        text += " not-8N1";
    }
    return text;
}

PtyDevice::~PtyDevice() {
    // Also covers an Open that failed after the master was created.
    if (master_ >= 0) {
        close(master_);
    }
}

bool PtyDevice::Open(const LineSetting& initial, std::string& error) {
    // Non-blocking, so a read or write on the master returns at once instead of stalling the
    // caller.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    // The device side can't be opened until it is unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = SystemError("grantpt/unlockpt");
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = SystemError("ptsname");
        return false;
    }
    // ptsname returns a static buffer that a later call may overwrite, so the path is copied.
    devicePath_ = name;
    // Set the line once from the device side; closing it again leaves the master
    // hung up until a program opens the device.
    const int device = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device < 0) {
        error = SystemError("open " + devicePath_);
        return false;
    }
    termios settings{};
    tcgetattr(device, &settings);
    // Raw mode stops the terminal from echoing and rewriting bytes. It also selects eight data
    // bits and clears PARENB, so parity has to be set after it.
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | PARENB | PARODD);
    settings.c_cflag |= CLOCAL | CREAD;
    if (initial.parity != 'N') {
        settings.c_cflag |= PARENB;
    }
    if (initial.parity == 'O') {
        settings.c_cflag |= PARODD;
    }
    cfsetspeed(&settings, TermiosSpeed(initial.baud));
    const bool set = tcsetattr(device, TCSANOW, &settings) == 0;
    if (!set) {
        error = SystemError("tcsetattr");
    }
    close(device);
    return set;
}

PeerLine PtyDevice::ReadPeerLine() const {
    PeerLine line;
    termios settings{};
    // On failure the default line goes back with baud 0, which matches no real rate.
    if (tcgetattr(master_, &settings) != 0) {
        return line;
    }
    line.baud = TermiosBaud(cfgetospeed(&settings));
    line.odd = (settings.c_cflag & PARODD) != 0;
    line.parityEnable = (settings.c_cflag & PARENB) != 0;
    line.eightBitsOneStop = (settings.c_cflag & CSIZE) == CS8 && (settings.c_cflag & CSTOPB) == 0;
    return line;
}

bool PtyDevice::PeerPresent() const {
    // POLLHUP is reported whether requested or not, and the zero timeout makes this a pure check.
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, 0) < 0) {
        return false;
    }
    return (entry.revents & POLLHUP) == 0;
}

void PtyDevice::DiscardUnread() {
    const int device = open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device >= 0) {
        // What the master wrote waits in the device's input queue, hence the input flush on this
        // side.
        tcflush(device, TCIFLUSH);
        close(device);
    }
}

}  // namespace velmora::sim
