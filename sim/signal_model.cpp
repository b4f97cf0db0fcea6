#include "signal_model.h"

#include <cmath>

namespace velmora::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

double AngularFrequency(const AxisSignal& axis) {
    return 2 * kPi * axis.frequency;
}

}  // namespace

double SignalModel::PeakVelocity(const AxisSignal& axis) {
    const double omega = AngularFrequency(axis);
    // A constant acceleration has no steady-state vibration velocity.
    return omega > 0 ? axis.amplitude * kBlockGravity / omega : 0;
}

double SignalModel::PeakDisplacement(const AxisSignal& axis) {
    const double omega = AngularFrequency(axis);
    return omega > 0 ? axis.amplitude * kBlockGravity / (omega * omega) : 0;
}

SensorValues SignalModel::At(double time) const {
    SensorValues values;
    for (int i = 0; i < 3; ++i) {
        const AxisSignal& axis = axes_[i];
        values.acc[i] = axis.amplitude * std::sin(AngularFrequency(axis) * time);
        values.fre[i] = axis.frequency;
        values.vel[i] = PeakVelocity(axis);
        values.disp[i] = PeakDisplacement(axis);
        values.ac[i] = axis.amplitude / std::sqrt(2.0);
        values.vp[i] = axis.amplitude;
    }
    return values;
}

}  // namespace velmora::sim
