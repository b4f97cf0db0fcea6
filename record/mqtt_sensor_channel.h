#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "mqtt_options.h"
#include "mqtt_payload.h"
#include "mqtt_publisher.h"

namespace velmora {

// One sensor's measurements on its topic "<prefix>/<host>/<sensor>/measurement": every row
// as it comes (alone, or gathered into batches of rows), or one summary per second. Each
// row and summary carries "seq", counted from 1 per sensor and run, so a reader sees a gap
// where messages were dropped.
//
// Threads: one thread (the one that decodes the sensor's rows) calls AddRow, EndSecond and
// Flush.
class MqttSensorChannel {
  public:
    MqttSensorChannel(MqttPublisher& publisher, const SensorDescription& sensor,
                      MqttContent content);

    const std::string& Topic() const { return topicName_; }

    // A decoded row of this sensor: published at once in row mode (once the batch is full
    // with batches), kept for the second's summary otherwise.
    void AddRow(const MeasurementRecord& record, std::chrono::system_clock::time_point when);

    // The end of a second (call once a second): in summary mode publishes the summary of
    // the rows since the last call with the condition values given, a second without rows
    // nothing; in row mode publishes the batch begun, so a row waits a second at most.
    void EndSecond(const SecondCondition& condition = {});
    // Publishes the batch begun (at the end of a recording).
    void Flush();

    // Rows (or summaries) numbered so far.
    std::uint64_t Published() const { return seq_; }

  private:
    MqttPublisher& publisher_;
    const MqttContent content_;
    const std::string topicName_;
    MqttTopic topic_;
    PayloadWriter writer_;
    std::uint64_t seq_ = 0;
    // Row mode with batches: the JSON array begun and how many rows it holds.
    std::string batch_;
    std::size_t rowsInBatch_ = 0;
    // Summary mode: the rows of the second under way and the last of them.
    std::uint32_t rowsInSecond_ = 0;
    MeasurementRecord last_;
    std::chrono::system_clock::time_point lastTime_;
};

}  // namespace velmora
