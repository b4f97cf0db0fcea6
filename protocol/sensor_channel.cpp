/*
 * Wires one sensor's receive chain together and reports its measurements.
 */
#include "sensor_channel.h"

namespace velmora {

SensorChannel::SensorChannel(Listener& listener)
    : listener_(listener),
      measurements_(std::make_unique<Measurements>()),
      estimator_(std::make_unique<FrequencyEstimator>()),
      machines_(link_, measurements_->Target(), *this) {}

void SensorChannel::PublishMeasurement() {
    // Runs before the listener is told, so the listener sees the measurements already updated.
    measurements_->PublishMeasurement();
    listener_.Published();
}

}  // namespace velmora
