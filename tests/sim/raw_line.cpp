/*
 * Carries raw bytes over a termios device and remembers when each one came in. Open has to succeed
 * before Write or Read. Read appends to received_ and arrivals_ in step, so one index, counted
 * over the object's whole life, addresses both, and ArrivalOf depends on that.
 */
#include "raw_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/crc16.h"
#include "sim/termios_speed.h"

namespace velmora::simtest {
RawLine::~RawLine() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawLine::Open(const std::string& path, int baud, char parity) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (fd_ < 0 || tcgetattr(fd_, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    // Cleared first so that the OR below alone decides parity: 'N' sets neither flag, 'E' PARENB
    // only, 'O' both PARENB and PARODD.
    settings.c_cflag &= ~(CSTOPB | PARENB | PARODD | CSIZE);
    settings.c_cflag |=
        CS8 | CLOCAL | CREAD | (parity != 'N' ? PARENB : 0) | (parity == 'O' ? PARODD : 0);
    cfsetspeed(&settings, sim::TermiosSpeed(baud));
    if (tcsetattr(fd_, TCSANOW, &settings) == 0) {
        return true;
    }
    // A pseudo-terminal drops the parity-enable flag, and a kernel may then refuse the
    // setting as a whole: what it shows (speed, odd parity) is what counts.
    termios shown{};
    return tcgetattr(fd_, &shown) == 0 && cfgetospeed(&shown) == sim::TermiosSpeed(baud) &&
           ((shown.c_cflag & PARODD) != 0) == (parity == 'O');
}

Clock::time_point RawLine::Write(const std::vector<uint8_t>& bytes) {
    const Clock::time_point before = Clock::now();
    size_t done = 0;
    // The descriptor is non-blocking, so a write may take only part of the bytes, or none
    // (EAGAIN); done marks where the next attempt starts.
    while (done < bytes.size()) {
        const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        }
    }
    return before;
}

std::vector<uint8_t> RawLine::Read(size_t count, std::chrono::milliseconds timeout) {
    const size_t first = received_.size();
    const Clock::time_point end = Clock::now() + timeout;
    uint8_t buffer[512];
    while (received_.size() - first < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        for (ssize_t i = 0; i < got; ++i) {
            received_.push_back(buffer[i]);
            arrivals_.push_back(now);
        }
    }
    // May hold more than count, since one read takes up to 512 bytes, and holds fewer after a
    // timeout. Bytes of earlier calls are left out.
    return {received_.begin() + static_cast<long>(first), received_.end()};
}

Clock::time_point RawLine::ArrivalOf(size_t index) const {
    return arrivals_.at(index);
}

std::vector<uint8_t> ModbusFrame(std::vector<uint8_t> body) {
    const uint16_t crc = Crc16(body.data(), body.size());
    // The low byte goes first: a CRC of 0x1234 is appended as 34 12.
    body.push_back(static_cast<uint8_t>(crc & 0xFF));
    body.push_back(static_cast<uint8_t>(crc >> 8));
    return body;
}

bool ModbusCrcOk(const uint8_t* frame, size_t length) {
    // The CRC taken over a frame and its own CRC, low byte first, comes to zero. Four bytes are
    // the least: address, function and CRC.
    return length >= 4 && Crc16(frame, length) == 0;
}

}  // namespace velmora::simtest
