#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli record: records a sensor into the window's CSV files without a window, until
// SIGINT, SIGTERM or the end of --duration. Needs a Qt core application. Returns the exit
// code.
std::string RecordUsage();
int RunRecordCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
