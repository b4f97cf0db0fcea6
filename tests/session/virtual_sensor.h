#pragma once

#include <QString>
#include <chrono>
#include <string>
#include <vector>

#include "serial/sensor_transport.h"
#include "sim/sensor_state.h"
#include "virtual_clock.h"

namespace velmora::test {

// The virtual sensor's own behaviour (velmora-sim's core) behind a transport, in virtual
// time: a request is answered after its own time on the line, the sensor's turnaround and
// the reply's time on the line; in Auto-output it sends at its rate while the device is
// open. A line setting that differs from the sensor's is not heard. Given several sensors
// it is a bus: each hears every request and only the addressed one answers.
class VirtualSensor : public SensorTransport {
  public:
    static constexpr const char* kDevice = "/dev/virtual-sensor";
    static constexpr std::chrono::milliseconds kTurnaround{2};

    VirtualSensor(VirtualClock& clock, const sim::SensorSettings& settings);
    VirtualSensor(VirtualClock& clock, const std::vector<sim::SensorSettings>& bus);

    void SetSink(TransportSink* sink) override { sink_ = sink; }
    bool Open(const QString& devicePath, LineSetting line) override;
    QString OpenFailure() const override { return failure_; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Write(const uint8_t* bytes, size_t count) override;

    // What the tool sent, as blank-separated hex, and when (since the clock was made).
    struct Sent {
        VirtualClock::Duration time;
        std::string hex;
    };
    const std::vector<Sent>& sent() const { return sent_; }
    std::vector<std::string> SentHex() const;
    // The line settings the tool opened the device with, in order.
    const std::vector<LineSetting>& opens() const { return opens_; }
    int replies() const { return replies_; }
    const sim::SensorSettings& settings() const { return cores_.front().settings(); }

    // Faults a test asks for.
    bool silent = false;          // hears everything, answers nothing
    bool ignoreCommands = false;  // answers reads, ignores configuration writes
    bool refuseOpen = false;      // the device cannot be opened
    std::vector<int> silentAddresses;  // on a bus: these hear and never answer
    // The device goes away: the transport closes and says so.
    void Unplug();

  private:
    void Deliver(std::vector<uint8_t> frame, VirtualClock::Duration delay);
    void ScheduleAutoFrame();
    sim::LineSetting SensorLine() const { return cores_.front().settings().line; }

    VirtualClock& clock_;
    std::vector<sim::SensorCore> cores_;
    TransportSink* sink_ = nullptr;
    bool open_ = false;
    LineSetting line_;
    QString failure_;
    std::vector<Sent> sent_;
    std::vector<LineSetting> opens_;
    int replies_ = 0;
    bool autoScheduled_ = false;
};

// A sensor at 9600 N: protocol, model, and 0 (Answer-output) or its rate in Hz.
sim::SensorSettings SensorAt(int protocolIndex, int modelIndex, double outputRate = 0);

}  // namespace velmora::test
