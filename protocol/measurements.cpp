/*
 * Adds each published sample to the history, then formats it at once for a row sink or keeps a
 * copy for Texts to format on demand.
 */
#include "measurements.h"

namespace velmora {

void Measurements::PublishMeasurement() {
    sampleStore.Append(record.acc[kAxisX], record.acc[kAxisY], record.acc[kAxisZ]);
    ++published_;
    if (rowSink_ != nullptr) {
        FormatRecord();
        rowSink_->AppendRecordRow(texts_);
        return;
    }
    // Copied because later decoding overwrites record.
    shown_ = record;
    shownFreSource_ = freSource;
    textsPending_ = true;
}

void Measurements::FormatRecord() {
    texts_.Format(record, freSource);
    textsPending_ = false;
}

const ValueTexts& Measurements::Texts() const {
    if (textsPending_) {
        texts_.Format(shown_, shownFreSource_);
        textsPending_ = false;
    }
    return texts_;
}

}  // namespace velmora
