#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A JSON string literal of `text`: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace velmora
