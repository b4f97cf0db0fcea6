#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fault_injector.h"
#include "option_values.h"
#include "pty_device.h"
#include "sensor_setup.h"
#include "sensor_state.h"
#include "tx_queue.h"

namespace velmora::sim {

// One sensor on the line while the simulator runs: its behaviour and faults, whether it
// hears the line, its silences and the pace of its Auto-output.
class BusSensor {
  public:
    BusSensor(const SensorSetup& setup, uint64_t seed, bool onBus);

    SensorCore& core() { return core_; }
    const SensorCore& core() const { return core_; }
    FaultInjector& faults() { return faults_; }
    const SensorSettings& settings() const { return core_.settings(); }
    // What its log lines start with: "[5] " on a bus of several sensors, else nothing.
    std::string Prefix() const;

    // ---- The line setting the tool has put on the device ----
    // Whether the sensor's own setting or the tool's has changed since it was last
    // looked at; then `lineMatches` is brought up to date.
    [[nodiscard]] bool UpdateLine(const PeerLine& peer);
    bool lineMatches() const { return lineMatches_; }
    // Nobody has the device open: the sensor hears nothing until the next look.
    void ForgetPeerLine() {
        lastPeerLine_.reset();
        lineMatches_ = false;
    }

    // ---- Silences ----
    bool silent() const { return silent_; }
    // "silent" or "back" when the sensor has fallen silent or come back by `time`.
    [[nodiscard]] std::optional<std::string> UpdateSilence(double time);
    // When the next silence begins or ends, in signal time.
    std::optional<double> NextSilenceChange(double time) const;

    // ---- Auto-output: frame n is due at start + n / rate ----
    struct AutoSchedule {
        double rate = 0;
        Clock::time_point start{};
        double signalStart = 0;
        long long index = 0;
        long long overflow = 0;  // frames not sent because the program stopped reading
        long long busy = 0;      // frames not sent because the line was booked too far ahead
    };
    AutoSchedule& schedule() { return schedule_; }
    const AutoSchedule& schedule() const { return schedule_; }
    void RestartSchedule(Clock::time_point now, double signalTime);
    std::optional<Clock::time_point> NextAutoDeadline() const;

  private:
    SensorCore core_;
    FaultInjector faults_;
    std::vector<TimeWindow> silentWindows_;
    bool onBus_;
    bool silent_ = false;
    bool lineMatches_ = false;
    std::optional<PeerLine> lastPeerLine_;
    std::optional<LineSetting> lastOwnLine_;
    AutoSchedule schedule_;
};

}  // namespace velmora::sim
