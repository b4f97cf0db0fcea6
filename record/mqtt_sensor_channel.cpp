#include "mqtt_sensor_channel.h"

#include "mqtt_topics.h"

namespace velmora {

MqttSensorChannel::MqttSensorChannel(MqttPublisher& publisher, const SensorDescription& sensor,
                                     MqttEvery every)
    : publisher_(publisher),
      every_(every),
      topicName_(MeasurementTopic(publisher.Options().endpoint.prefix,
                                  publisher.Options().hostLevel,
                                  SensorLevel(sensor.port, sensor.address))),
      topic_(publisher.AddTopic(topicName_)),
      writer_(sensor) {}

void MqttSensorChannel::AddRow(const MeasurementRecord& record,
                               std::chrono::system_clock::time_point when) {
    if (every_ == MqttEvery::Row) {
        publisher_.Publish(topic_, writer_.Row(++seq_, record, when));
        return;
    }
    last_ = record;
    lastTime_ = when;
    ++rowsInSecond_;
}

void MqttSensorChannel::EndSecond(const SecondCondition& condition) {
    if (every_ != MqttEvery::Second || rowsInSecond_ == 0) {
        return;
    }
    publisher_.Publish(topic_, writer_.Second(++seq_, last_, lastTime_, rowsInSecond_, condition));
    rowsInSecond_ = 0;
}

}  // namespace velmora
