#pragma once

#include <string>
#include <vector>

#include "sim_options.h"

namespace velmora::sim {

// The event log's first lines: "start …" with the device, and on a bus of several
// sensors one "[ADDR] sensor …" line for each.
std::vector<std::string> StartLines(const SimOptions& options, uint64_t seed,
                                    const std::string& device);

// "%g" of a number, as the log writes rates and times.
std::string FormatNumber(double value);

}  // namespace velmora::sim
