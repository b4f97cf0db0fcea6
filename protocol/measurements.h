#pragma once

#include "measurement_record.h"
#include "receive_link.h"
#include "sample_store.h"
#include "value_texts.h"

namespace velmora {

// Where published measurements go beyond the window: the CSV recorder implements it.
class RecordRowSink {
  public:
    virtual ~RecordRowSink() = default;
    virtual void AppendRecordRow(const ValueTexts& texts) = 0;
};

// The current measurement and what each published sample feeds: the sample history
// and the 21 texts, and while recording, one CSV row.
class Measurements {
  public:
    MeasurementRecord record;
    FreSource freSource = FreSource::Device;
    SampleStore sampleStore;
    ValueTexts valueTexts;

    void SetRowSink(RecordRowSink* sink) { rowSink_ = sink; }
    // Where the receive machines decode into.
    DecodeTarget Target() { return {record, freSource}; }

    void PublishMeasurement();
    // Measurements published since this object was made.
    unsigned long long PublishedCount() const { return published_; }

  private:
    RecordRowSink* rowSink_ = nullptr;
    unsigned long long published_ = 0;
};

}  // namespace velmora
