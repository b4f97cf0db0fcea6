#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "protocol/measurement_record.h"
#include "protocol/sensor_types.h"

namespace velmora {

// The sensor a payload speaks for.
struct SensorDescription {
    std::string port;  // the device, e.g. "/dev/ttyUSB0"
    int address = 1;
    int model = kVT5300;  // a ModelIndex
    // The unit the decoder gives acceleration in: g, or m/s2.
    bool accelerationInG = true;
    // Which frequency triple is reported, as the recorder's choice.
    FreSource freSource = FreSource::Device;
};

// One axis's condition over one second. A value is absent when it could not be computed
// (for example a velocity RMS at an output rate too low for its band).
struct AxisSecond {
    std::optional<double> velocityRms;        // mm/s, within the band
    std::optional<double> accelerationRms;    // g
    std::optional<double> accelerationPeak;   // g
    std::optional<double> dominantFrequency;  // Hz
    std::optional<char> zone;                 // 'A' to 'D'
};

// The per-second condition of a sensor: plain values, each optional, so whatever part the
// analysis gives can be published and the rest is null.
struct SecondCondition {
    std::array<AxisSecond, 3> axes;      // X, Y, Z
    std::optional<std::string> profile;  // the severity profile's machine name
    std::optional<double> bandLow;       // Hz: the band of the velocity RMS
    std::optional<double> bandHigh;
};

// A moment as ISO 8601 UTC with milliseconds, "2026-12-15T18:00:01.123Z".
std::string IsoUtcTime(std::chrono::system_clock::time_point when);

// Writes the JSON payloads of one sensor (the schema is in the README; its keys are a
// stable interface). Numbers carry the recorder's decimals (acceleration, velocity and
// displacement 6, frequency 3); a value that is not finite is null, as is a value the
// model does not measure (velocity and displacement of "VT5100" and "VT5200").
class PayloadWriter {
  public:
    explicit PayloadWriter(const SensorDescription& sensor);

    // One row: {"kind":"row","seq":…,"sensor":{…},"time":…,"acceleration":{…},
    // "velocity":{…},"displacement":{…},"frequency":{…}}. Runs for every row, so it is
    // written straight into text (the sensor's part is made once).
    std::string Row(std::uint64_t seq, const MeasurementRecord& record,
                    std::chrono::system_clock::time_point when);
    // The same row object appended to `out` (a batch of rows).
    void AppendRow(std::string& out, std::uint64_t seq, const MeasurementRecord& record,
                   std::chrono::system_clock::time_point when);

    // One second: the row keys of the second's last row, "kind":"second", the number of
    // rows in the second and the condition.
    std::string Second(std::uint64_t seq, const MeasurementRecord& last,
                       std::chrono::system_clock::time_point lastTime, std::uint32_t rows,
                       const SecondCondition& condition) const;

  private:
    void AppendTime(std::string& out, std::chrono::system_clock::time_point when);

    bool motion_;
    bool accelerationInG_;
    FreSource freSource_;
    std::string sensorJson_;
    // The ISO text up to the seconds, made once per second.
    std::time_t stampSecond_ = 0;
    bool stampCached_ = false;
    std::string stampPrefix_;
    std::string scratch_;
};

// `value` as the payloads write it with `decimals` (what a reader gets back from the text).
double RoundedTo(double value, int decimals);

}  // namespace velmora
