#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/severity.h"
#include "record/mqtt_options.h"
#include "sensor_options.h"

namespace velmora {

// What `velmora-cli record` is asked to do.
struct RecordOptions {
    SensorOptions sensor;
    // The sensors to record: one (the window's sequence: Answer- or Auto-output as
    // detected) or several on one bus, polled in turn in Answer-output.
    std::vector<uint8_t> addresses;
    std::string out;
    double durationSeconds = 0;  // 0: until a signal
    int pollPeriodMs = 200;
    MqttSettings mqtt;
    // The condition: the trend database to write (empty: none), the severity profile,
    // zone changes and alarm events as JSON lines.
    std::string trendFile;
    SeverityProfile profile = DefaultSeverityProfile();
    bool json = false;
};

// The longest poll period: an hour.
inline constexpr long kLongestPollPeriodMs = 3600000;

// Reads the command's arguments. False with `error` set on a bad one.
bool ParseRecordOptions(const std::vector<std::string>& arguments, RecordOptions& options,
                        std::string& error);

// A profile's machine name, or "custom:AB,BC,CD".
bool ParseProfile(const std::string& text, SeverityProfile& profile, std::string& error);

// "1,2,5-8": addresses from 0 to 254, each once, in the order given.
bool ParseAddressList(const std::string& text, std::vector<uint8_t>& addresses, std::string& error);

std::string RecordUsage();

}  // namespace velmora
