/*
 * Makes recordings with known content: SineMeasurement computes a record from the row number and
 * rate alone, SineTexts formats it, and SineRows or WriteSineRecording turns the texts into CSV
 * lines with the recorder's own AppendCsvRow. A test can therefore call SineTexts again with the
 * same arguments to learn what a row must hold. Each run of rows passes one RowStamp through all
 * its appends.
 */
#include "recording_samples.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "record/csv_row.h"

namespace velmora::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitudes[3] = {1.0, 0.5, 0.25};
constexpr double kFrequencies[3] = {12.5, 25, 50};
constexpr double kPhases[3] = {0.3, 1.1, 2.0};

}  // namespace

MeasurementRecord SineMeasurement(std::size_t n, double rateHz) {
    MeasurementRecord record;
    const double t = static_cast<double>(n) / rateHz;
    for (int axis = 0; axis < 3; ++axis) {
        const double a = kAmplitudes[axis];
        const double w = 2 * kPi * kFrequencies[axis];
        record.acc[axis] = a * std::sin(w * t + kPhases[axis]);
        record.fre[axis] = kFrequencies[axis];
        // Integrating a sine divides its amplitude by w, and a second time by w again; 9.8 turns g
        // into m/s². For X, w is 2π × 12.5, about 78.54, which gives 0.125 and 0.00159.
        record.vel[axis] = a * 9.8 / w;
        record.disp[axis] = a * 9.8 / (w * w);
        record.ac[axis] = a / std::sqrt(2.0);
        record.vp[axis] = a;
    }
    return record;
}

ValueTexts SineTexts(std::size_t n, double rateHz) {
    ValueTexts texts;
    texts.Format(SineMeasurement(n, rateHz), FreSource::Device);
    return texts;
}

std::chrono::system_clock::time_point SineRowTime(const SineRecordingPlan& plan, std::size_t n) {
    // 500 Hz gives 2 ms; a rate without a whole period is rounded, 300 Hz to 3 ms.
    const auto periodMs = static_cast<std::int64_t>(std::lround(1000.0 / plan.rateHz));
    return plan.start + std::chrono::milliseconds(periodMs * static_cast<std::int64_t>(n));
}

std::string SineRows(std::size_t first, std::size_t count,
                     std::chrono::system_clock::time_point start, std::chrono::milliseconds step,
                     const std::string& rate) {
    const double rateHz = 1000.0 / static_cast<double>(step.count());
    std::string text;
    RowStamp stamp;
    for (std::size_t n = first; n < first + count; ++n) {
        AppendCsvRow(text, SineTexts(n, rateHz), rate, stamp,
                     start + step * static_cast<std::int64_t>(n));
    }
    return text;
}

std::size_t WriteSineRecording(const std::string& path, const SineRecordingPlan& plan) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    const std::string rateText = std::to_string(std::lround(plan.rateHz));
    std::string text = HeaderLine(plan.unitIsG);
    std::uint64_t written = 0;
    RowStamp stamp;
    std::size_t n = 0;
    // A non-zero `bytes` overrides `rows`. Text not yet written counts too, so the file ends with
    // the row that reaches the size.
    for (; plan.bytes > 0 ? written + text.size() < plan.bytes : n < plan.rows; ++n) {
        AppendCsvRow(text, SineTexts(n, plan.rateHz), rateText, stamp, SineRowTime(plan, n));
        if (text.size() > (1u << 20)) {
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            written += text.size();
            text.clear();
        }
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // An earlier failed write leaves the stream in a failed state, so this one check covers them
    // all.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return n;
}

}  // namespace velmora::test
