#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Text as a message quotes it: in single quotes, control bytes written as \xNN, cut to
// `longest` bytes with "..." after the cut.
std::string QuotedText(std::string_view text, std::size_t longest = 24);

// A path as a message names it: whole, in single quotes, control bytes escaped.
std::string QuotedPath(const std::string& path);

}  // namespace velmora
