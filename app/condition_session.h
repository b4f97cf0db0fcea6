#pragma once

#include <memory>
#include <string>

#include "app/alarm_log.h"
#include "app/condition_settings.h"
#include "protocol/measurements.h"
#include "record/sensor_condition.h"
#include "record/trend_store.h"

namespace velmora {

// What one second of the sensor gives the judgement.
struct ConditionInput {
    TrendSensorKey sensor;  // the port, model and address the trend is kept under
    const Measurements* measurements = nullptr;
    bool sensorVelocity = false;  // the sensor sends its own RMS velocity
    bool unitIsG = true;          // the unit the samples are decoded in
    double rate = 0;              // the measured output rate, Hz
    double seconds = 0;           // a steady clock, seconds
    TrendTimeMs timeMs = 0;       // the wall clock, UTC milliseconds
};

// The window's judgement of the machine's condition, as velmora-cli record judges it: each
// second of the sensor goes through SensorCondition, its alarms into the event log, and both
// into the trend database of the data folder (written by the store's own thread).
class ConditionSession {
  public:
    ConditionSession() = default;
    ~ConditionSession();
    ConditionSession(const ConditionSession&) = delete;
    ConditionSession& operator=(const ConditionSession&) = delete;

    // Called on the store's writer thread (see TrendStore); set before the first second.
    void SetTrendReports(TrendStore::FailureReport failure, TrendStore::Resumed resumed);

    // New settings: the alarms start afresh (open ones end at `timeMs`).
    void Configure(const ConditionSettings& settings, TrendTimeMs timeMs);
    const ConditionSettings& settings() const { return settings_; }

    // Where the trend goes (empty: nowhere). The store opens with the next second judged; a
    // store of another file is written out and closed first.
    void UseTrendFile(const std::string& path);
    const std::string& trendFile() const { return trendFile_; }

    // One second judged: zones, zone changes and alarms, logged and queued into the trend.
    const ConditionSecond& JudgeSecond(const ConditionInput& input);
    const ConditionSecond& last() const { return condition_.last(); }

    // The sensor went away (the port closed): its open alarms end at `timeMs`, its zones
    // are forgotten.
    void EndSensor(TrendTimeMs timeMs);
    // Ends the sensor and writes out what the trend holds (the window closes).
    void Finish(TrendTimeMs timeMs);

    const AlarmLog& log() const { return log_; }
    // The store of the trend file, when one is open.
    const TrendStore* store() const { return store_.get(); }

  private:
    void OpenStore();
    void CloseStore();
    void EndOpenAlarms(TrendTimeMs timeMs);

    ConditionSettings settings_;
    SensorCondition condition_;
    AlarmLog log_;
    std::string trendFile_;
    std::unique_ptr<TrendStore> store_;
    TrendStore::FailureReport failureReport_;
    TrendStore::Resumed resumed_;
    std::optional<TrendSensorKey> sensor_;
    TrendStore::SensorHandle handle_ = 0;
};

}  // namespace velmora
