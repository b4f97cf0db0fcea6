#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

// velmora-cli decode: replays captured traffic through the receive machine of a protocol
// and prints the 21 value texts of every published measurement. Returns the exit code.
extern const char* const kDecodeUsage;
int RunDecodeCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

}  // namespace velmora
