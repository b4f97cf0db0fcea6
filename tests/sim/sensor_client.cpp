/*
 * Plays the master on a serial device and lets the core's receive machine judge what comes back.
 * Requests go out through Send; ReadUntil and Drain pass the incoming bytes to CoreReceiver::Feed,
 * which drives the machine of the chosen protocol. Poll and Command learn of success only through
 * counters that rise during Feed, so nothing is noticed unless one of the reading methods runs.
 * Open comes before any sending or reading.
 */
#include "sensor_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "sim/termios_speed.h"

namespace velmora::simtest {
CoreReceiver::CoreReceiver(int protocolIndex, int modelIndex, uint8_t address) {
    context.busAddress = address;
    context.modelIndex = modelIndex;
    context.protocolIndex = protocolIndex;
    // Exactly one receiver is made, and Feed chooses by which pointer is set. Either one decodes
    // into record and freSource, the same objects events copies from when a measurement is
    // published.
    if (protocolIndex == kTazu68) {
        tazu68_ = std::make_unique<Tazu68Receiver>(link, DecodeTarget{record, freSource}, events);
    } else {
        modbus_ = std::make_unique<ModbusReceiver>(link, DecodeTarget{record, freSource}, events);
    }
}

void CoreReceiver::Feed(const uint8_t* bytes, size_t count) {
    if (tazu68_) {
        // The context goes along with every call, so an address changed by SetAddress counts from
        // the next Feed on.
        tazu68_->Feed(bytes, count, context);
    } else {
        modbus_->Feed(bytes, count, context);
    }
}

SensorClient::SensorClient(int protocolIndex, int modelIndex, uint8_t address)
    : receiver(protocolIndex, modelIndex, address),
      protocolIndex_(protocolIndex),
      modelIndex_(modelIndex) {}

SensorClient::~SensorClient() {
    Close();
}

bool SensorClient::Open(const std::string& path, int baud, char parity) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0 && SetLine(baud, parity);
}

void SensorClient::Close() {
    if (fd_ >= 0) {
        close(fd_);
        // Makes a second Close, such as the destructor's after an explicit one, do nothing; the
        // old number might by then belong to another open file.
        fd_ = -1;
    }
}

bool SensorClient::SetLine(int baud, char parity) {
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0) {
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | PARENB | PARODD | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // 'E' ends up with PARENB alone, 'O' with PARODD as well; cfmakeraw and the mask above have
    // cleared both.
    if (parity != 'N') {
        settings.c_cflag |= PARENB;
    }
    if (parity == 'O') {
        settings.c_cflag |= PARODD;
    }
    cfsetspeed(&settings, sim::TermiosSpeed(baud));
    return tcsetattr(fd_, TCSANOW, &settings) == 0;
}

bool SensorClient::SendBytes(const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t written = write(fd_, bytes + done, count - done);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool SensorClient::Send(const TxFrame& frame) {
    // As the tool's transmit path: a frame being assembled is not disturbed.
    ReceiveState& state = receiver.link.receiveState;
    // state refers into the link, so this changes the receive machine itself. It is done before
    // the bytes leave, so the reply meets a machine that expects one.
    if (state == ReceiveState::Idle || state == ReceiveState::TimedOut) {
        state = ReceiveState::RequestSent;
    }
    return SendBytes(frame.data(), frame.size());
}

bool SensorClient::ReadUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    uint8_t buffer[512];
    // The condition is tested before the clock, so one that already holds gives true without a
    // read, even with a zero timeout.
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            // Timeout and interrupted poll both land here; the deadline check at the top tells
            // them apart.
            continue;
        }
        const ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            receiver.Feed(buffer, static_cast<size_t>(count));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            return done();  // the simulator has gone
        }
    }
    return true;
}

// The quiet period starts anew after each arrival: with quiet at 50 ms and bytes at 0, 40 and 80
// ms, it returns at about 130 ms. What arrives is still fed to the receiver, so the counters and
// the record can change.
void SensorClient::Drain(milliseconds quiet) {
    uint8_t buffer[512];
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0) {
            return;
        }
        const ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            receiver.Feed(buffer, static_cast<size_t>(count));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            return;
        }
    }
}

bool SensorClient::Poll(milliseconds timeout) {
    TxFrame frame;
    BuildReadRequest(protocolIndex_, modelIndex_, receiver.context.busAddress, frame);
    // Taken before sending because the link's count runs on across polls: with 3 frames so far,
    // the fourth ends the wait.
    const int before = FrameCount();
    Send(frame);
    return ReadUntil([&] { return FrameCount() > before; }, timeout);
}

bool SensorClient::Command(const TxFrame& frame, milliseconds timeout) {
    // Rises in RecordingEvents::ConfigAcknowledged, which the receive machine calls while
    // ReadUntil feeds it.
    const int before = receiver.events.acknowledgements;
    Send(frame);
    return ReadUntil([&] { return receiver.events.acknowledgements > before; }, timeout);
}

}  // namespace velmora::simtest
