#pragma once

#include <array>
#include <string>
#include <vector>

#include "fault_injector.h"
#include "option_values.h"
#include "sensor_state.h"
#include "signal_model.h"

namespace velmora::sim {

// One sensor on the line as the command line sets it up.
struct SensorSetup {
    SensorSettings settings;
    std::array<AxisSignal, 3> signal{{{12.5, 1.0}, {25.0, 0.5}, {50.0, 0.25}}};
    AmplitudeDrift drift;
    FaultOptions faults;
    std::vector<TimeWindow> silent;  // when it hears nothing and sends nothing
};

// A sensor while its settings are read: the output mode and rate are kept apart until
// both are known.
struct SensorDraft {
    SensorSetup setup;
    bool autoMode = false;
    double rate = 50;

    SensorSetup Finished() const;
};

enum class SettingResult { Applied, Unknown, Bad };

// Applies one setting that a single sensor can be given, by the same name on the command
// line (`--model VT5400`) and in the per-sensor form (`model=VT5400`): protocol, model,
// layout, address, mode, rate, signal, drift, bad-checksum, drop, garbage, ignore-config,
// silent. On Bad, `hint` tells what the setting takes.
[[nodiscard]] SettingResult ApplySensorSetting(const std::string& key, const std::string& value,
                                               SensorDraft& draft, std::string& hint);

// The per-sensor form "ADDR:KEY=VALUE,...": its address, and the items applied to
// `draft`. Items x=, y= and z= set one axis of the signal, as does signal=AXIS=FREQ:AMPL;
// ignore-config takes no value. An empty string on success, else what is wrong.
[[nodiscard]] std::string ParseSensorForm(const std::string& text, uint8_t& address,
                                          SensorDraft& draft);

}  // namespace velmora::sim
