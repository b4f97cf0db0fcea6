#pragma once

#include <array>

#include "protocol/measurement_record.h"

namespace velmora::sim {

// One axis of the simulated vibration: a sine of `frequency` Hz and `amplitude` g.
struct AxisSignal {
    double frequency = 0;
    double amplitude = 0;
};

// Everything the payload layouts carry, physically consistent with the signal:
// velocity and displacement are the peaks of the integrals of the acceleration,
// AC is its RMS and Vp its peak.
struct SensorValues {
    Triple acc{};       // g, the sine at the sampling moment
    Triple fre{};       // Hz
    Triple vel{};       // m/s, peak
    Triple disp{};      // m, peak
    Triple ac{};        // g, RMS
    Triple vp{};        // g, peak
    double aux = 25.0;  // the sensor's temperature, degrees C
};

class SignalModel {
  public:
    explicit SignalModel(const std::array<AxisSignal, 3>& axes) : axes_(axes) {}

    // The values at `time` seconds of signal time.
    SensorValues At(double time) const;
    const std::array<AxisSignal, 3>& axes() const { return axes_; }

    // The peak velocity (m/s) and displacement (m) of a sine of `amplitude` g at `frequency` Hz.
    static double PeakVelocity(const AxisSignal& axis);
    static double PeakDisplacement(const AxisSignal& axis);

  private:
    std::array<AxisSignal, 3> axes_;
};

}  // namespace velmora::sim
