#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli read: one measurement from a sensor whose settings are known. Needs a Qt
// core application. Returns the exit code.
std::string ReadUsage();
int RunReadCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
