#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/measurement_record.h"
#include "protocol/value_texts.h"

namespace velmora::test {

// Three sines as a sensor sampled at `rateHz` would report them at sample n: X 1 g at
// 12.5 Hz, Y 0.5 g at 25 Hz, Z 0.25 g at 50 Hz, with the frequencies, the velocity and
// displacement peaks, the RMS (AC) and the peak (Vp) that go with them.
MeasurementRecord SineMeasurement(std::size_t n, double rateHz);
ValueTexts SineTexts(std::size_t n, double rateHz);

struct SineRecordingPlan {
    std::chrono::system_clock::time_point start;
    double rateHz = 1000;     // rows this far apart (a whole number of milliseconds)
    std::size_t rows = 0;     // this many rows, or
    std::uint64_t bytes = 0;  // rows until the file holds at least this many bytes
    bool unitIsG = true;
};

// The time of row n.
std::chrono::system_clock::time_point SineRowTime(const SineRecordingPlan& plan, std::size_t n);

// Rows first .. first + count - 1 of the sines as the recorder writes them (CR LF after
// each), at `start` + n × `step`, with the output rate field `rate`; no header line.
std::string SineRows(std::size_t first, std::size_t count,
                     std::chrono::system_clock::time_point start, std::chrono::milliseconds step,
                     const std::string& rate = "100");

// Writes a recording of the sines with the recorder's own header line and row formatting
// (the output rate field is the rate); returns the rows written.
std::size_t WriteSineRecording(const std::string& path, const SineRecordingPlan& plan);

}  // namespace velmora::test
