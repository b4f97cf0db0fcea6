#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frequency_estimator.h"
#include "measurements.h"
#include "rate_meter.h"
#include "receive_link.h"
#include "receivers.h"

namespace velmora {

// One sensor's receiving side: both receive machines over their link, the measurements
// they decode into, the output-rate meter and the frequency estimator. Bytes go in; the
// listener hears of completed frames, published measurements and acknowledgements.
class SensorChannel : private ReceiveEvents {
  public:
    class Listener {
      public:
        virtual ~Listener() = default;
        // A frame completed: its reply timeout is no longer needed.
        virtual void FrameCompleted() = 0;
        // The record holds a new valid measurement.
        virtual void Published() = 0;
        // A configuration command was acknowledged; handle it after the bytes fed.
        virtual void Acknowledged() = 0;
    };

    explicit SensorChannel(Listener& listener);
    SensorChannel(const SensorChannel&) = delete;
    SensorChannel& operator=(const SensorChannel&) = delete;

    // Who is talked to and how values are decoded when a frame completes.
    DecodeContext context;

    // To the machine of the protocol selected now.
    void Feed(const uint8_t* bytes, size_t count) { machines_.Feed(bytes, count, context); }

    // The one-second tick: measured rate, spectrum axis, miscount reset.
    void TickRate() { rateMeter_.Tick(link_, *estimator_); }
    // Spectra and frequency estimate of the newest samples.
    void EstimateSpectrum() {
        estimator_->Estimate(measurements_->sampleStore, measurements_->record);
    }

    ReceiveLink& link() { return link_; }
    const ReceiveLink& link() const { return link_; }
    Measurements& measurements() { return *measurements_; }
    const Measurements& measurements() const { return *measurements_; }
    RateMeter& rateMeter() { return rateMeter_; }
    const RateMeter& rateMeter() const { return rateMeter_; }
    FrequencyEstimator& estimator() { return *estimator_; }
    const FrequencyEstimator& estimator() const { return *estimator_; }

  private:
    void StopReplyTimer() override { listener_.FrameCompleted(); }
    void PublishMeasurement() override;
    void ConfigAcknowledged() override { listener_.Acknowledged(); }

    Listener& listener_;
    ReceiveLink link_;
    // The sample history and the spectra are large: kept off the stack of whoever holds a
    // channel.
    std::unique_ptr<Measurements> measurements_;
    std::unique_ptr<FrequencyEstimator> estimator_;
    RateMeter rateMeter_;
    ReceiveMachines machines_;
};

}  // namespace velmora
