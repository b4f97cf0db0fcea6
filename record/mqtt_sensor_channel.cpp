/*
 * Turns one sensor's rows into JSON messages and publishes them on that sensor's topic, either as
 * rows, singly or in batches, or as one summary per second. AddRow collects or sends, and the
 * caller's EndSecond closes the second.
 */
#include "mqtt_sensor_channel.h"

#include "mqtt_topics.h"

namespace velmora {

MqttSensorChannel::MqttSensorChannel(MqttPublisher& publisher, const SensorDescription& sensor,
                                     MqttContent content)
    : publisher_(publisher),
      content_(content),
      topicName_(MeasurementTopic(publisher.Options().endpoint.prefix,
                                  publisher.Options().hostLevel,
                                  SensorLevel(sensor.port, sensor.address))),
      topic_(publisher.AddTopic(topicName_)),
      writer_(sensor) {}

void MqttSensorChannel::AddRow(const MeasurementRecord& record,
                               std::chrono::system_clock::time_point when) {
    if (content_.every == MqttEvery::Second) {
        last_ = record;
        lastTime_ = when;
        ++rowsInSecond_;
        return;
    }
    if (content_.batchRows <= 1) {
        publisher_.Publish(topic_, writer_.Row(++seq_, record, when));
        return;
    }
    // Three rows become [r1,r2,r3]; Flush adds the closing bracket.
    batch_ += rowsInBatch_ == 0 ? '[' : ',';
    writer_.AppendRow(batch_, ++seq_, record, when);
    if (++rowsInBatch_ == content_.batchRows) {
        Flush();
    }
}

void MqttSensorChannel::EndSecond(const SecondCondition& condition) {
    // With batches of 20 and 50 rows in a second, messages of 20, 20 and 10 rows result; no batch
    // runs on past this call.
    if (content_.every == MqttEvery::Row) {
        Flush();
        return;
    }
    if (rowsInSecond_ == 0) {
        return;
    }
    publisher_.Publish(topic_, writer_.Second(++seq_, last_, lastTime_, rowsInSecond_, condition));
    rowsInSecond_ = 0;
}

void MqttSensorChannel::Flush() {
    // Without a row there is no opening bracket to close.
    if (rowsInBatch_ == 0) {
        return;
    }
    batch_ += ']';
    // The message may wait long in the queue: it takes a copy of its exact size, the
    // buffer stays for the next batch.
    publisher_.Publish(topic_, std::string(batch_));
    batch_.clear();
    rowsInBatch_ = 0;
}

}  // namespace velmora
