#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/measurements.h"
#include "protocol/receive_link.h"
#include "protocol/receivers.h"
#include "protocol/tx_frame.h"
#include "serial/serial_port.h"

namespace velmora {

// A serial line setting: baud rate and parity letter.
struct LineSetting {
    int baud = 9600;
    char parity = 'N';
};

// One serial port and the sensor on it, for the command-line programs: the window's serial
// port, its receive machines, its transmit gate and its reply timeout, run by Qt's event
// loop on the calling thread. The commands wait with WaitUntil, which runs the loop.
class SensorLine : private ReceiveEvents {
  public:
    SensorLine();
    ~SensorLine() override;
    SensorLine(const SensorLine&) = delete;
    SensorLine& operator=(const SensorLine&) = delete;

    // Opens (or reopens) the device; false with openFailure() when it cannot be opened.
    bool Open(const std::string& devicePath, LineSetting line);
    void Close();
    bool IsOpen() const { return port_.IsOpen(); }
    std::string openFailure() const { return port_.openFailure().toStdString(); }
    const std::string& devicePath() const { return devicePath_; }
    LineSetting line() const { return line_; }

    // Who is talked to and how values are decoded.
    DecodeContext context;
    // While polling, a frame goes out only when no request is outstanding.
    bool pollingActive = false;
    // Keep the received bytes for received(); a long recording has no use for them.
    bool keepReceived = true;

    // Through the transmit gate to the line; false when the gate holds the frame back or
    // the port is closed.
    bool Send(const TxFrame& frame);

    // Runs the event loop until `done` holds, `timeout` has passed, or the port is lost.
    // Whether `done` holds.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs the event loop for `time`.
    void Pause(std::chrono::milliseconds time);
    // Runs the event loop until nothing has arrived for `quiet` (at most `longest`): what
    // is already on its way is received.
    void Drain(std::chrono::milliseconds quiet, std::chrono::milliseconds longest);

    ReceiveLink& link() { return link_; }
    Measurements& measurements() { return *measurements_; }
    long published() const { return published_; }
    long acknowledgements() const { return acknowledgements_; }

    // The bytes received since the last ClearReceived (the newest, when there were many).
    const std::vector<uint8_t>& received() const { return received_; }
    void ClearReceived() { received_.clear(); }

    // The device went away (an unplugged adapter); the port is closed already.
    bool lost() const { return lost_; }
    const std::string& lostReason() const { return lostReason_; }

    // Called after every published measurement and every lost port.
    std::function<void()> onPublish;
    std::function<void()> onLost;

  private:
    void OnChunk(const QByteArray& bytes);
    void OnLost(const QString& reason);
    void Wake();

    void StopReplyTimer() override;
    void PublishMeasurement() override;
    void ConfigAcknowledged() override;

    CSerialPort port_;
    QTimer replyTimer_;
    std::string devicePath_;
    LineSetting line_;
    ReceiveLink link_;
    std::unique_ptr<Measurements> measurements_;
    ReceiveMachines machines_;
    std::vector<uint8_t> received_;
    long chunks_ = 0;
    long published_ = 0;
    long acknowledgements_ = 0;
    bool lost_ = false;
    std::string lostReason_;
    std::function<void()> waker_;
};

// The time `count` bytes take on the line: a start bit, 8 data bits, the parity bit if
// any and a stop bit each.
std::chrono::microseconds LineTime(size_t count, LineSetting line);

// "9600 N" as messages and tables write a line setting.
std::string LineText(LineSetting line);

}  // namespace velmora
