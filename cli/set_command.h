#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli set: one configuration command, its acknowledgement and a read-back at the
// new setting. Needs a Qt core application. Returns the exit code.
std::string SetUsage();
int RunSetCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
