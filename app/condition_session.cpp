/*
 * Runs each second of sensor data through the condition judgement, then passes the outcome to the
 * alarm log and, when a trend file is set, to the trend store. The store opens lazily in
 * JudgeSecond, and the sensor is registered with it once, giving the handle that later records
 * use. Ending a sensor, changing settings and closing down all go through EndOpenAlarms, so that
 * log and trend agree on when alarms ended.
 */
#include "condition_session.h"

#include <filesystem>
#include <system_error>

#include "record/condition_trend.h"

namespace velmora {

ConditionSession::~ConditionSession() {
    // Writes out the store but ends no alarms, as there is no time to end them at; Finish does
    // both.
    CloseStore();
}

void ConditionSession::SetTrendReports(TrendStore::FailureReport failure,
                                       TrendStore::Resumed resumed) {
    failureReport_ = std::move(failure);
    resumed_ = std::move(resumed);
}

void ConditionSession::Configure(const ConditionSettings& settings, TrendTimeMs timeMs) {
    // Open alarms were raised under the old limits, so they end before the new ones take effect.
    EndOpenAlarms(timeMs);
    settings_ = settings;
    const AlarmLimits limits = settings.Limits();
    condition_.SetProfile(settings.profile, {limits, limits, limits});
}

void ConditionSession::UseTrendFile(const std::string& path) {
    if (path == trendFile_) {
        return;
    }
    CloseStore();
    trendFile_ = path;
}

void ConditionSession::OpenStore() {
    // The data folder is made when missing, as a recording makes it; a folder that cannot
    // be made is said by the store, which cannot open its file either.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(trendFile_).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    store_ = std::make_unique<TrendStore>(trendFile_);
    // Both callbacks must be in place before Start, because the writer thread calls them.
    store_->SetFailureCallback(failureReport_);
    store_->SetResumedCallback(resumed_);
    store_->Start();
}

void ConditionSession::CloseStore() {
    if (store_) {
        store_->Finish();
        store_.reset();
    }
    // The handle belongs to the store just closed. Forgetting the sensor makes the next
    // JudgeSecond register it again with the new store.
    sensor_.reset();
}

const ConditionSecond& ConditionSession::JudgeSecond(const ConditionInput& input) {
    // Checked before anything is registered, so the old sensor's alarms are still cleared under
    // its own handle.
    if (sensor_ && !(*sensor_ == input.sensor)) {
        EndSensor(input.timeMs);  // another model or address: another trend
    }
    if (!store_ && !trendFile_.empty()) {
        OpenStore();
    }
    if (store_ && !sensor_) {
        handle_ = store_->AddSensor(input.sensor);
    }
    sensor_ = input.sensor;
    const Measurements& measurements = *input.measurements;
    const ConditionSecond& second = condition_.Update(
        measurements.sampleStore, measurements.PublishedCount(), measurements.record,
        input.sensorVelocity, input.unitIsG, input.rate, input.seconds);
    log_.Take(second.alarms, input.timeMs);
    if (store_) {
        QueueCondition(*store_, handle_, second, input.timeMs);
    }
    return second;
}

void ConditionSession::EndOpenAlarms(TrendTimeMs timeMs) {
    for (const AlarmLogEntry& ended : log_.EndOpen(timeMs)) {
        // Without a store or a registered sensor there is no valid handle, and the alarms end in
        // the log alone.
        if (store_ && sensor_) {
            store_->QueueAlarmCleared(handle_, static_cast<TrendAxis>(ended.axis),
                                      ended.level == AlarmLevel::Danger ? TrendAlarmLevel::Danger
                                                                        : TrendAlarmLevel::Alert,
                                      timeMs);
        }
    }
}

void ConditionSession::EndSensor(TrendTimeMs timeMs) {
    // Must come before the sensor is reset, or the clearings would be skipped in the trend.
    EndOpenAlarms(timeMs);
    condition_.Reset();
    sensor_.reset();
}

void ConditionSession::Finish(TrendTimeMs timeMs) {
    // Queues the last clearings while the store is still open to write them.
    EndSensor(timeMs);
    CloseStore();
}

}  // namespace velmora
