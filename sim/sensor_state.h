#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payload_layout.h"
#include "sensor_frames.h"
#include "signal_model.h"

namespace velmora::sim {

// A serial line setting: baud rate and parity letter (N, E, O); 8 data bits, 1 stop bit.
struct LineSetting {
    int baud = 9600;
    char parity = 'N';
    bool operator==(const LineSetting& other) const {
        return baud == other.baud && parity == other.parity;
    }
};

// What the sensor is and how it is set up; the configuration commands change it.
struct SensorSettings {
    int protocolIndex = 1;
    int modelIndex = 2;
    std::optional<PayloadLayout> forcedLayout;
    uint8_t address = 1;
    double outputRate = 0;  // Hz; 0 is Answer-output: the sensor only answers requests
    LineSetting line;
    bool ignoreConfig = false;  // configuration commands get no answer and change nothing
};

// The sensor's answer to one received frame.
struct Response {
    std::vector<Bytes> frames;       // to send, in order
    std::vector<std::string> notes;  // what changed: "change address 5", "pending rate 100"
    std::string ignoredBecause;      // not empty when the frame was not for this sensor
};

// Whom a received frame is for, as one sensor sees it.
enum class Addressing {
    Own,        // its own address
    Broadcast,  // every sensor: Modbus address 0, or the Tazu_68 set-address command at FF
    Other,      // another sensor
};

// The sensor's behaviour, without any I/O: requests in, replies and changes out.
class SensorCore {
  public:
    SensorCore(const SensorSettings& settings, const SignalModel& signal)
        : settings_(settings), signal_(signal) {}

    // A checked frame from the line; `signalTime` is the moment the values are sampled.
    // A Modbus broadcast write takes effect and is not answered.
    Response Handle(const Bytes& frame, double signalTime);
    Addressing AddressingOf(const Bytes& frame) const;
    // The frame the sensor sends by itself in Auto-output.
    Bytes AutoFrame(double signalTime) const;

    const SensorSettings& settings() const { return settings_; }
    // The byte every frame of the sensor starts with: its address, or the Tazu_68 header.
    uint8_t FrameStartByte() const;

  private:
    Response HandleModbus(const Bytes& frame, double signalTime);
    Response HandleTazu68(const Bytes& frame, double signalTime);
    Bytes ModbusRead(uint8_t function, unsigned start, unsigned count, double signalTime) const;
    uint8_t ModbusWriteError(unsigned reg, unsigned value) const;
    void ApplyModbusWrite(unsigned reg, unsigned value, Response& response);
    bool ApplyTazu68Command(uint8_t command, uint8_t value, Response& response);
    void SetRateIndex(unsigned index, Response& response);
    void SetBaudIndex(unsigned index, Response& response);
    PayloadLayout LayoutFor(bool motionRequest) const;

    struct RegisterWrite {
        unsigned reg;
        unsigned value;
    };

    SensorSettings settings_;
    SignalModel signal_;
    // A Modbus configuration write takes effect when it comes a second time in a row.
    std::optional<RegisterWrite> pendingWrite_;
};

}  // namespace velmora::sim
