#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "protocol/measurements.h"
#include "record/csv_recorder.h"
#include "record/mqtt_sensor_channel.h"
#include "record/sensor_condition.h"

namespace velmora {

// Where one sensor's measurements go during `velmora-cli record`: its CSV files (the
// window's recorder) and, when asked, its MQTT topic; with the counts its summary gives.
// Everything but the recorder's writer runs on the recording's thread.
class SensorOutputs {
  public:
    // Runs a call on the recording's thread later (the recorder reports from its writer).
    using Post = std::function<void(std::function<void()>)>;
    // Says a message of this sensor ("address 5: ..." on a bus).
    using Say = std::function<void(const std::string&)>;

    SensorOutputs(std::string label, Post post, Say say);
    ~SensorOutputs();

    // Begins the recording into `filePath` and takes the rows `measurements` publishes.
    void Start(const std::string& filePath, bool unitIsG, Measurements& measurements);
    // Publishes this sensor's rows (or summaries) too.
    void PublishTo(MqttPublisher& publisher, const SensorDescription& sensor, MqttContent content);
    // A measurement was published (the CSV row is written by the recorder itself).
    void OnPublished(const MeasurementRecord& record);
    // The one-second tick: the rate for field 22 and the second's summary with its
    // condition.
    void OnSecond(const std::string& rateText, const ConditionSecond& condition,
                  const std::string& profileName);
    // Publishes the rows still gathered, writes out every row and ends the writer.
    void Finish();

    const std::string& label() const { return label_; }
    long rows() const { return rows_; }
    std::uint64_t rowsLost() const { return rowsLost_; }
    std::uint64_t rowsHeld() const { return recorder_.RowsHeld(); }
    // The files this recording wrote into that exist, in the order they were begun.
    std::string FilesText() const;
    std::string CurrentFile() const { return recorder_.FilePath(); }
    // The recorder could not write for a while (a full disk) and still holds rows.
    bool writeTrouble() const { return writeTrouble_; }

  private:
    void NoteFile(const std::string& path);

    std::string label_;
    Post post_;
    Say say_;
    CsvRecorder recorder_;
    std::unique_ptr<MqttSensorChannel> mqtt_;
    Measurements* measurements_ = nullptr;
    std::vector<std::string> files_;
    long rows_ = 0;
    std::uint64_t rowsLost_ = 0;
    bool writeTrouble_ = false;
};

}  // namespace velmora
