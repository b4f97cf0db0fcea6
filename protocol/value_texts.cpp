#include "value_texts.h"

#include <charconv>
#include <cstdio>

namespace velmora {
namespace {

size_t WriteFixed(char* out, size_t capacity, double value, int precision) {
    const auto result =
        std::to_chars(out, out + capacity, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) {
        return static_cast<size_t>(result.ptr - out);
    }
    // Only values far outside anything a sensor sends get here (or inf and nan).
    const int written = std::snprintf(out, capacity, "%.*g", precision, value);
    return written < 0 ? 0 : std::min(static_cast<size_t>(written), capacity - 1);
}

}  // namespace

void ValueTexts::Put(size_t index, double value, int precision) {
    lengths_[index] =
        static_cast<unsigned char>(WriteFixed(texts_[index].data(), kCapacity, value, precision));
}

void ValueTexts::Format(const MeasurementRecord& record, FreSource freSource) {
    const Triple& fre = freSource == FreSource::Device ? record.fre : record.freEstimate;
    for (size_t axis = 0; axis < 3; ++axis) {
        Put(axis, record.acc[axis], 6);
        Put(3 + axis, fre[axis], 3);
        Put(6 + axis, record.vel[axis], 6);
        Put(9 + axis, record.disp[axis], 6);
        Put(12 + axis, record.dc[axis], 3);
        Put(15 + axis, record.ac[axis], 3);
        Put(18 + axis, record.vp[axis], 3);
    }
}

void ValueTexts::AppendJoined(std::string& out) const {
    for (size_t i = 0; i < kCount; ++i) {
        if (i != 0) {
            out.push_back(',');
        }
        out.append(texts_[i].data(), lengths_[i]);
    }
}

std::string ValueTexts::Joined() const {
    std::string joined;
    AppendJoined(joined);
    return joined;
}

std::string FormatFixed(double value, int precision) {
    char text[64];
    return std::string(text, WriteFixed(text, sizeof text, value, precision));
}

}  // namespace velmora
