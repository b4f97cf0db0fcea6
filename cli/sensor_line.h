#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/line_setting.h"
#include "serial/qt_session_clock.h"
#include "serial/sensor_session.h"
#include "serial/serial_port.h"

namespace velmora {

// One serial port and the sensor on it, for the command-line programs: the shared sensor
// session on a real port, its timers on Qt's event loop of the calling thread, and waits
// for commands that go step by step (WaitUntil runs the loop).
class SensorLine : private SessionListener {
  public:
    SensorLine();
    ~SensorLine() override;
    SensorLine(const SensorLine&) = delete;
    SensorLine& operator=(const SensorLine&) = delete;

    // Opens (or reopens) the device; false with openFailure() when it cannot be opened.
    bool Open(const std::string& devicePath, LineSetting line);
    void Close() { session_.Close(); }
    bool IsOpen() const { return session_.IsOpen(); }
    std::string openFailure() const { return session_.OpenFailure().toStdString(); }
    // The last Open failed at the line settings; the device may open at others.
    bool openFailedAtSetting() const { return port_.openFailedAtSetting(); }
    const std::string& devicePath() const { return devicePath_; }
    LineSetting line() const { return session_.line(); }

    SensorSession& session() { return session_; }
    // Who is talked to and how values are decoded.
    DecodeContext& context() { return session_.channel().context; }
    const DecodeContext& context() const { return session_.context(); }
    // Keep the received bytes for received(); a long recording has no use for them.
    bool keepReceived = true;
    // Hears what the session says, after this line has taken note of it.
    void SetListener(SessionListener* listener) { listener_ = listener; }

    // Through the transmit gate to the line; false when the gate holds the frame back or
    // the port is closed.
    bool Send(const TxFrame& frame) { return session_.Send(frame); }

    // Runs the event loop until `done` holds, `timeout` has passed, or the port is lost.
    // Whether `done` holds.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs the event loop for `time`.
    void Pause(std::chrono::milliseconds time);
    // Runs the event loop until nothing has arrived for `quiet` (at most `longest`): what
    // is already on its way is received.
    void Drain(std::chrono::milliseconds quiet, std::chrono::milliseconds longest);

    ReceiveLink& link() { return session_.link(); }
    const ReceiveLink& link() const { return session_.link(); }
    Measurements& measurements() { return session_.measurements(); }
    long published() const { return published_; }
    // Commands acknowledged in full, and given up unanswered, since the line was made.
    long commandsCompleted() const { return commandsCompleted_; }
    long commandsUnanswered() const { return commandsUnanswered_; }

    // The bytes received since the last ClearReceived (the newest, when there were many).
    const std::vector<uint8_t>& received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // The device went away (an unplugged adapter); the port is closed already.
    bool lost() const { return lost_; }
    const std::string& lostReason() const { return lostReason_; }

  private:
    void OnReceived(const uint8_t* bytes, size_t count);
    void Wake();

    void ModeShown(OutputMode mode) override;
    void SensorFound() override;
    void NoReply() override;
    void Published() override;
    void RequestTimedOut() override;
    void LineChanged(LineSetting line) override;
    void ReopenFailed(const QString& reason) override;
    void CommandCompleted(ConfigKind applied, uint8_t value) override;
    void CommandUnanswered(ConfigKind kind) override;
    void PortLost(const QString& reason) override;
    void PortBack() override;

    CSerialPort port_;
    QtSessionClock clock_;
    SensorSession session_{port_, clock_, *this};
    SessionListener* listener_ = nullptr;
    std::string devicePath_;
    std::vector<uint8_t> received_;
    long chunks_ = 0;
    long published_ = 0;
    long commandsCompleted_ = 0;
    long commandsUnanswered_ = 0;
    bool lost_ = false;
    std::string lostReason_;
    std::function<void()> waker_;
};

}  // namespace velmora
