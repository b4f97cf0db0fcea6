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

    void SetRowSink(RecordRowSink* sink) { rowSink_ = sink; }
    // Where the receive machines decode into.
    DecodeTarget Target() { return {record, freSource}; }

    void PublishMeasurement();
    // The texts of the current record, without publishing it.
    void FormatRecord();
    // The 21 texts of the last published (or formatted) measurement. Without a recording
    // they are made on first use: at high rates most measurements are never shown.
    const ValueTexts& Texts() const;
    // Measurements published since this object was made.
    unsigned long long PublishedCount() const { return published_; }

  private:
    RecordRowSink* rowSink_ = nullptr;
    MeasurementRecord shown_{};  // the last published record while its texts are pending
    FreSource shownFreSource_ = FreSource::Device;
    mutable ValueTexts texts_;
    mutable bool textsPending_ = false;
    unsigned long long published_ = 0;
};

}  // namespace velmora
