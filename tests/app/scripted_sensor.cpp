/*
 * Plays the device end of a serial line on a pseudo-terminal pair. The constructor opens both
 * ends, publishes the slave's path as a symbolic link and starts one thread, which does all
 * reading and writing on the master. Bytes read there are cut into requests and recorded under a
 * mutex, so tests can fetch copies while the thread runs; frames go out as replies or on a timer,
 * depending on the mode. A pipe wakes the thread when the line is to be closed.
 */
#include "scripted_sensor.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "protocol/crc16.h"
#include "protocol/tazu68_frames.h"

namespace velmora::test {

ScriptedSensor::ScriptedSensor(Config config) : config_(std::move(config)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master_);
    ::unlockpt(master_);
    // Copied at once, since ptsname() returns a static buffer that a later call overwrites.
    const std::string slavePath = ::ptsname(master_);
    // Holding the slave open keeps the master from seeing a hang-up whenever the tool closes its
    // own end.
    slave_ = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode is set before the link appears; otherwise the terminal would echo bytes and
    // translate some of them, such as carriage returns.
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    ::unlink(config_.link.c_str());
    [[maybe_unused]] const int linked = ::symlink(slavePath.c_str(), config_.link.c_str());
    [[maybe_unused]] const int piped = ::pipe2(wake_, O_CLOEXEC);
    // Started last, because Run() polls both the master and the pipe.
    thread_ = std::thread([this] { Run(); });
}

ScriptedSensor::~ScriptedSensor() {
    Close();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// The thread is joined before the descriptors it uses are closed. A second call does nothing, so
// the destructor may follow an explicit Close().
void ScriptedSensor::Close() {
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    if (master_ >= 0) {
        ::close(slave_);
        ::close(master_);
        master_ = slave_ = -1;
        ::unlink(config_.link.c_str());
    }
}

std::vector<ScriptedSensor::Request> ScriptedSensor::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t ScriptedSensor::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// On Linux a query on the master returns the slave's settings, which are those the tool applied.
// Gives 0 after Close() and for a rate not listed.
int ScriptedSensor::Baud() const {
    termios settings{};
    if (::tcgetattr(master_, &settings) != 0) {
        return 0;
    }
    switch (::cfgetospeed(&settings)) {
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            return 0;
    }
}

// A measurement frame as the tool reads it for the configured protocol and model.
std::vector<uint8_t> ScriptedSensor::DataFrame(const Config& config, uint8_t n) {
    std::vector<uint8_t> frame;
    if (config.protocolIndex == 0) {
        const uint8_t command = config.modelIndex >= 2 ? 0x18 : 0x04;
        // The length byte leaves out the header: 0x1C is 28, made of 3 bytes here, 24 data bytes
        // and the sum, so 29 bytes go out.
        frame = {kTazu68Header, 0x1C, config.address, command};
        for (int i = 0; i < 0x1C - 4; ++i) {
            frame.push_back(static_cast<uint8_t>(i == 0 ? 0x00 : (i * 7 + n) & 0x0F));
        }
        frame.push_back(Tazu68Sum(frame.data() + 1, frame.size() - 1));
        return frame;
    }
    // VT5100/VT5200: 8 registers, enough to reach the 24-bit values of all three axes.
    const int registers = config.modelIndex >= 2 ? 24 : 8;
    // Protocol index 1 gives function code 3, and 2 gives 4. With 24 registers the frame is 3 + 48
    // + 2 = 53 bytes.
    frame = {config.address, static_cast<uint8_t>(config.protocolIndex + 2),
             static_cast<uint8_t>(2 * registers)};
    for (int i = 0; i < 2 * registers; ++i) {
        // Even offsets are the high bytes and stay 0, so a register holds at most 63. For n = 1
        // the first two are 2 and 4.
        frame.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0x00 : (n + i) & 0x3F));
    }
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// One read may hold part of a request or several, so the loop takes whole requests and leaves the
// rest in pending_ for the next call.
void ScriptedSensor::OnBytes(const uint8_t* bytes, size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    for (;;) {
        size_t length = 0;
        if (config_.protocolIndex == 0) {
            // Drops stray bytes until a header leads, which brings the stream back into step.
            while (!pending_.empty() && pending_[0] != kTazu68Header) {
                pending_.erase(pending_.begin());
            }
            if (pending_.size() < 2) {
                return;
            }
            length = pending_[1] + 1u;
        } else {
            // A Modbus read request has a fixed size: address, function, 2 bytes of start, 2 of
            // count and 2 of CRC.
            length = 8;
        }
        if (pending_.size() < length) {
            return;
        }
        std::vector<uint8_t> request(pending_.begin(), pending_.begin() + length);
        pending_.erase(pending_.begin(), pending_.begin() + length);
        {
            // Only requests_ is shared with the test's thread; pending_ and counter_ belong to the
            // sensor's thread and need no lock.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back({request, std::chrono::steady_clock::now()});
        }
        if (config_.mode == Config::Answer) {
            ++counter_;
            const std::vector<uint8_t> frame = DataFrame(config_, counter_);
            [[maybe_unused]] const ssize_t n = ::write(master_, frame.data(), frame.size());
        }
    }
}

void ScriptedSensor::Run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / std::max(1, config_.rateHz));
    auto next = Clock::now() + period;
    for (;;) {
        int timeout = -1;
        if (config_.mode == Config::Auto) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
            // An overdue frame would give a negative timeout, which poll() takes as waiting
            // forever, hence the 0.
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        ::poll(fds, 2, timeout);
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            uint8_t buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                OnBytes(buffer, static_cast<size_t>(n));
            }
        }
        if (config_.mode == Config::Auto && Clock::now() >= next) {
            // Stepping from the due time, not from now, keeps the average rate: after a delay the
            // missed frames follow one per pass.
            next += period;
            ++counter_;
            const std::vector<uint8_t> frame = DataFrame(config_, counter_);
            [[maybe_unused]] const ssize_t n = ::write(master_, frame.data(), frame.size());
        }
    }
}

}  // namespace velmora::test
