#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli scan: finds sensors on serial ports whose settings are not known. Needs a
// Qt core application. Returns the exit code.
std::string ScanUsage();
int RunScanCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
