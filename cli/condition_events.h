#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "record/sensor_condition.h"

namespace velmora {

// Zone changes and alarm events of a recording as lines on standard output: text for a
// person, or with --json one JSON object per line (the keys are a stable interface, see
// the README).
class ConditionEvents {
  public:
    ConditionEvents(std::FILE* out, bool json, std::string profileName, std::string port);

    void Report(const ConditionSecond& second, std::chrono::system_clock::time_point when,
                int address);

  private:
    void Write(const std::string& line);

    std::FILE* out_;
    bool json_;
    std::string profile_;
    std::string port_;
};

}  // namespace velmora
