#pragma once

#include <string>

#include "protocol/value_texts.h"

namespace velmora {

// One measurement as `read` prints it, from the 21 value texts of the window:
// a table of the quantities the model reports by axis, the recording file's 21 columns
// (header line and row), or a JSON object.
enum class ValueFormat { Table, Csv, Json };

struct ReadingInfo {
    std::string port;
    std::string protocol;
    std::string model;
    int modelIndex = 0;
    int address = 0;
    bool unitIsG = true;
};

std::string FormatValues(const ValueTexts& texts, const ReadingInfo& info, ValueFormat format);

}  // namespace velmora
