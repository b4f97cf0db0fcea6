#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace velmora {

// The JSON that scan --json and read --json print: keys in the order they were added.
using JsonObject = nlohmann::ordered_json;

// `value` on one line. Bytes that are not UTF-8 (a device path in a legacy encoding) come
// out as U+FFFD instead of ending the program.
std::string JsonText(const JsonObject& value);

}  // namespace velmora
