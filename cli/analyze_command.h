#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli analyze: the statistics, peaks and severity zones of a stretch of a
// recording, as the analysis window shows them. Returns the exit code.
extern const char* const kAnalyzeUsage;
int RunAnalyzeCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
