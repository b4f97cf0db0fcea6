#pragma once

// What the parts of the analysis window share (analysis_window*.cpp).

#include <QString>
#include <cmath>

namespace velmora::analysis_window {

inline constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};

// A figure with `decimals` decimals, or "-" when it is not known.
inline QString Figure(double value, int decimals) {
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("-");
}

}  // namespace velmora::analysis_window
