#pragma once

#include <array>

namespace velmora {

enum Axis : int { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };
using Triple = std::array<double, 3>;

// The current measurement: 31 doubles, all 0 at start. Decoders write what their
// layout carries; every other field keeps its previous value.
struct MeasurementRecord {
    Triple fre{};          // device frequency, Hz
    Triple freEstimate{};  // frequency estimator, Hz
    Triple acc{};          // g or m/s2, as decoded
    Triple vel{};          // m/s
    Triple disp{};         // m
    Triple dc{};           // never written: stays 0
    Triple ac{};           // extension, as sent
    Triple vp{};           // extension, as sent
    Triple max{};          // largest value drawn
    Triple min{};          // smallest value drawn
    double aux = 0;        // decoded, not used further
};
static_assert(sizeof(MeasurementRecord) == 31 * sizeof(double));

// Which frequency triple the value list shows and the recorder writes.
enum class FreSource { Device, Estimate };

// Acceleration unit factors: the block layouts use 9.8, every other path 9.81.
inline constexpr double kBlockGravity = 9.8;
inline constexpr double kGravity = 9.81;

}  // namespace velmora
