/*
 * Sends one sensor's measurements to a recording file and, if asked, to MQTT. Rows reach the
 * recorder through the row sink that Start installs, while MQTT is fed by OnPublished for each row
 * and by OnSecond for the summary. The recorder's callbacks hand their work to post_, so the
 * trouble flag, the lost-row count and the file list are changed on the recording's thread. Finish
 * ends both outputs and also runs from the destructor.
 */
#include "sensor_outputs.h"

#include <filesystem>

namespace velmora {

SensorOutputs::SensorOutputs(std::string label, Post post, Say say)
    : label_(std::move(label)), post_(std::move(post)), say_(std::move(say)) {
    // The writer thread reports; the message is said on the recording's thread.
    recorder_.SetFailureCallback([this](const RecordFailure& failure) {
        // The text is built here and captured by value because the posted function may run after
        // the callback has returned and `failure` is gone.
        const std::string text =
            "the recording cannot be saved to " + failure.path + ": " + failure.reason;
        post_([this, text] {
            writeTrouble_ = true;
            say_(text + "; the rows are kept in memory and written once it can");
        });
    });
    recorder_.SetRowsLostCallback([this](const std::string& path, std::uint64_t rows) {
        post_([this, path, rows] {
            rowsLost_ += rows;
            say_(std::to_string(rows) + " rows could not be written to " + path + " and are lost");
        });
    });
    recorder_.SetPathChangedCallback(
        [this](const std::string& path) { post_([this, path] { NoteFile(path); }); });
    recorder_.SetSizeLimitCallback([this](const std::string& path, std::uintmax_t) {
        post_([this, path] {
            say_(path +
                 " cannot grow any more (a file size limit); the recording goes on in "
                 "new files");
        });
    });
}

SensorOutputs::~SensorOutputs() {
    Finish();
}

void SensorOutputs::Start(const std::string& filePath, bool unitIsG, Measurements& measurements) {
    // Kept so that Finish can detach the sink; `measurements` must therefore live until Finish has
    // run.
    measurements_ = &measurements;
    measurements.SetRowSink(&recorder_);
    recorder_.Start(filePath, unitIsG);
    NoteFile(recorder_.FilePath());
}

void SensorOutputs::PublishTo(MqttPublisher& publisher, const SensorDescription& sensor,
                              MqttContent content) {
    mqtt_ = std::make_unique<MqttSensorChannel>(publisher, sensor, content);
}

void SensorOutputs::OnPublished(const MeasurementRecord& record) {
    // Counts rows with or without MQTT. The recorder is not fed here, as it gets its rows through
    // the sink.
    ++rows_;
    if (mqtt_) {
        mqtt_->AddRow(record, std::chrono::system_clock::now());
    }
}

void SensorOutputs::OnSecond(const std::string& rateText, const ConditionSecond& condition,
                             const std::string& profileName) {
    recorder_.SetOutputRateText(rateText);
    if (mqtt_) {
        SecondCondition summary;
        for (int axis = 0; axis < 3; ++axis) {
            const AxisCondition& a = condition.axes[axis];
            AxisSecond& s = summary.axes[axis];
            s.velocityRms = condition.velocityRms[axis];
            // An axis without samples leaves these fields at their defaults instead of reporting
            // figures that were not measured.
            if (a.samples > 0) {
                s.accelerationRms = a.accelerationRms;
                s.accelerationPeak = a.accelerationPeak;
                s.dominantFrequency = a.dominantFrequency;
            }
            if (condition.zones[axis]) {
                s.zone = ZoneLetter(*condition.zones[axis]);
            }
            if (a.status == VelocityStatus::Computed) {
                // The summary has one band for three axes, so the last computed axis wins: if axes
                // 0 and 2 are computed, the band of axis 2 is sent.
                summary.bandLow = a.bandLow;
                summary.bandHigh = a.bandHigh;
            }
        }
        summary.profile = profileName;
        mqtt_->EndSecond(summary);
    }
    // An empty backlog after a failure is taken as the sign that writing works again. Clearing the
    // flag makes the message appear once for each spell of trouble.
    if (writeTrouble_ && recorder_.RowsHeld() == 0) {
        writeTrouble_ = false;
        say_("the recording is written again to " + recorder_.FilePath());
    }
}

void SensorOutputs::Finish() {
    if (mqtt_) {
        mqtt_->Flush();
    }
    if (measurements_ != nullptr) {
        // The sink is detached before the recorder finishes, so no further row is handed to it.
        // Clearing the pointer lets a second call, such as the destructor's, skip this step.
        measurements_->SetRowSink(nullptr);
        measurements_ = nullptr;
    }
    recorder_.Finish();
}

void SensorOutputs::NoteFile(const std::string& path) {
    // The same path can come from Start and from the path callback; it is listed once, in order of
    // first appearance.
    if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end()) {
        files_.push_back(path);
    }
}

std::string SensorOutputs::FilesText() const {
    std::string text;
    for (const std::string& file : files_) {
        std::error_code ec;
        // A noted path may have no file behind it, so only those that exist now are named. The
        // error code overload turns a failed lookup into false instead of an exception.
        if (std::filesystem::is_regular_file(file, ec)) {
            text += (text.empty() ? "" : ", ") + file;
        }
    }
    return text.empty() ? "no file" : text;
}

}  // namespace velmora
