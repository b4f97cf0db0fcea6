#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "measurement_record.h"

namespace velmora {

// The 21 display and recording texts of a measurement, in CSV column order:
// acc X-Z "%.6f", fre X-Z "%.3f" (the triple chosen by freSource), vel and disp "%.6f",
// dc, ac and vp "%.3f". Empty until the first measurement is published.
class ValueTexts {
  public:
    static constexpr size_t kCount = 21;

    void Format(const MeasurementRecord& record, FreSource freSource);

    std::string_view operator[](size_t index) const {
        return {texts_[index].data(), lengths_[index]};
    }
    // The 21 texts joined by ",".
    std::string Joined() const;
    void AppendJoined(std::string& out) const;

  private:
    void Put(size_t index, double value, int precision);

    static constexpr size_t kCapacity = 48;
    std::array<std::array<char, kCapacity>, kCount> texts_{};
    std::array<unsigned char, kCount> lengths_{};
};

// printf-style fixed formatting ("%.3f", "%.6f") without the locale.
std::string FormatFixed(double value, int precision);

}  // namespace velmora
