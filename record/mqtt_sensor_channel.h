#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "mqtt_options.h"
#include "mqtt_payload.h"
#include "mqtt_publisher.h"

namespace velmora {

// One sensor's measurements on its topic "<prefix>/<host>/<sensor>/measurement": every row
// as it comes, or one summary per second. Each message carries "seq", counted from 1 per
// sensor and run, so a reader sees a gap where messages were dropped.
//
// Threads: one thread (the one that decodes the sensor's rows) calls AddRow and EndSecond.
class MqttSensorChannel {
  public:
    MqttSensorChannel(MqttPublisher& publisher, const SensorDescription& sensor, MqttEvery every);

    const std::string& Topic() const { return topicName_; }

    // A decoded row of this sensor: published at once in row mode, kept for the second's
    // summary otherwise.
    void AddRow(const MeasurementRecord& record, std::chrono::system_clock::time_point when);

    // The end of a second (call once a second in summary mode): publishes the summary of
    // the rows since the last call with the condition values given. A second without rows
    // publishes nothing. Nothing happens in row mode.
    void EndSecond(const SecondCondition& condition = {});

    std::uint64_t Published() const { return seq_; }

  private:
    MqttPublisher& publisher_;
    const MqttEvery every_;
    const std::string topicName_;
    MqttTopic topic_;
    PayloadWriter writer_;
    std::uint64_t seq_ = 0;
    // Summary mode: the rows of the second under way and the last of them.
    std::uint32_t rowsInSecond_ = 0;
    MeasurementRecord last_;
    std::chrono::system_clock::time_point lastTime_;
};

}  // namespace velmora
