#pragma once

#include <array>

#include "protocol/measurement_record.h"

namespace velmora::sim {

// One axis of the simulated vibration: a sine of `frequency` Hz and `amplitude` g.
struct AxisSignal {
    double frequency = 0;
    double amplitude = 0;
};

// A slow, smooth change of every axis's amplitude: the factor goes from `low` at time 0
// to `high` at half the period and back, as a raised cosine. No period: always 1.
struct AmplitudeDrift {
    double period = 0;  // seconds; 0 is no drift
    double low = 1;
    double high = 1;

    bool active() const { return period > 0; }
    double FactorAt(double time) const;
};

// The acceleration of one g in m/s², as a vibration engineer's velocity figure uses it.
inline constexpr double kStandardGravity = 9.80665;

// Everything the payload layouts carry, physically consistent with the signal:
// velocity is the RMS of the integral of the acceleration (as the sensor reports its
// vibration velocity), displacement the peak of the double integral, AC the RMS of the
// acceleration and Vp its peak.
struct SensorValues {
    Triple acc{};       // g, the sine at the sampling moment
    Triple fre{};       // Hz
    Triple vel{};       // m/s, RMS
    Triple disp{};      // m, peak
    Triple ac{};        // g, RMS
    Triple vp{};        // g, peak
    double aux = 25.0;  // the sensor's temperature, degrees C
};

class SignalModel {
  public:
    explicit SignalModel(const std::array<AxisSignal, 3>& axes, const AmplitudeDrift& drift = {})
        : axes_(axes), drift_(drift) {}

    // The values at `time` seconds of signal time.
    SensorValues At(double time) const;
    const std::array<AxisSignal, 3>& axes() const { return axes_; }

    // The RMS velocity (m/s) and peak displacement (m) of a sine of `amplitude` g at
    // `frequency` Hz: 9.80665·a/(2πf)/√2 and 9.80665·a/(2πf)².
    static double RmsVelocity(const AxisSignal& axis);
    static double PeakDisplacement(const AxisSignal& axis);

  private:
    std::array<AxisSignal, 3> axes_;
    AmplitudeDrift drift_;
};

}  // namespace velmora::sim
