#include "value_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace velmora {
namespace {

// Writes `value` as "%.*f" does, by rounding value × 10^precision to an integer; false
// (nothing written) when the product lies so close to a rounding boundary that its own
// rounding error could decide it, or is too large for this shortcut.
bool WriteScaled(char* out, size_t capacity, double value, int precision, size_t& length) {
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (precision < 0 || precision > 9) {
        return false;
    }
    // Below 2^50 the product is exact to well under 1/2 and every integer is representable.
    const double scaled = std::fabs(value) * kPowers[precision];
    if (!(scaled < 0x1p50)) {
        return false;  // also inf and nan
    }
    const double floor = std::floor(scaled);
    const double fraction = scaled - floor;
    // The product's relative error is at most 2^-53; be twice as careful.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51) {
        return false;
    }
    uint64_t units = static_cast<uint64_t>(floor) + (fraction > 0.5 ? 1 : 0);
    char digits[32];
    char* const end = digits + sizeof digits;
    char* at = end;
    for (int i = 0; i < precision; ++i, units /= 10) {
        *--at = static_cast<char>('0' + units % 10);
    }
    if (precision > 0) {
        *--at = '.';
    }
    do {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (std::signbit(value)) {
        *--at = '-';  // as printf: "-0.000" for a small negative value
    }
    length = static_cast<size_t>(end - at);
    if (length >= capacity) {
        return false;
    }
    std::memcpy(out, at, length);
    return true;
}

size_t WriteFixed(char* out, size_t capacity, double value, int precision) {
    // The common case, a measurement of ordinary size, without the general conversion
    // (it ran 21 times per frame and was the largest cost of taking in a frame).
    size_t length = 0;
    if (WriteScaled(out, capacity, value, precision, length)) {
        return length;
    }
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
