/*
 * Computes what a sensor would measure at a given time from three sine axes and the drift. At
 * scales each amplitude by the drift factor first and derives the acceleration, velocity and
 * displacement figures from the scaled axis, so that they stay consistent.
 */
#include "signal_model.h"

#include <cmath>

namespace velmora::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

double AngularFrequency(const AxisSignal& axis) {
    return 2 * kPi * axis.frequency;
}

}  // namespace

double AmplitudeDrift::FactorAt(double time) const {
    // Also keeps a period of 0 out of the division below.
    if (!active()) {
        return 1;
    }
    // With low 1, high 3 and period 10, time 0 gives 1, time 2.5 gives 2 and time 5 gives 3.
    return low + (high - low) * (1 - std::cos(2 * kPi * time / period)) / 2;
}

double SignalModel::RmsVelocity(const AxisSignal& axis) {
    const double omega = AngularFrequency(axis);
    // A constant acceleration has no steady-state vibration velocity.
    return omega > 0 ? axis.amplitude * kStandardGravity / omega / std::sqrt(2.0) : 0;
}

double SignalModel::PeakDisplacement(const AxisSignal& axis) {
    const double omega = AngularFrequency(axis);
    return omega > 0 ? axis.amplitude * kStandardGravity / (omega * omega) : 0;
}

SensorValues SignalModel::At(double time) const {
    SensorValues values;
    const double factor = drift_.FactorAt(time);
    for (int i = 0; i < 3; ++i) {
        const AxisSignal axis{axes_[i].frequency, axes_[i].amplitude * factor};
        values.acc[i] = axis.amplitude * std::sin(AngularFrequency(axis) * time);
        values.fre[i] = axis.frequency;
        values.vel[i] = RmsVelocity(axis);
        values.disp[i] = PeakDisplacement(axis);
        values.ac[i] = axis.amplitude / std::sqrt(2.0);
        values.vp[i] = axis.amplitude;
    }
    return values;
}

}  // namespace velmora::sim
