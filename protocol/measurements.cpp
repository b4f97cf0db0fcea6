#include "measurements.h"

namespace velmora {

void Measurements::PublishMeasurement() {
    sampleStore.Append(record.acc[kAxisX], record.acc[kAxisY], record.acc[kAxisZ]);
    valueTexts.Format(record, freSource);
    ++published_;
    if (rowSink_ != nullptr) {
        rowSink_->AppendRecordRow(valueTexts);
    }
}

}  // namespace velmora
