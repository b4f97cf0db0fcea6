#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Outside text as it may stand in a message: quoted, backslash, quote, control and
// non-ASCII bytes written as escapes, and cut after `limit` bytes with the full length
// named, so that neither a huge token nor terminal control codes reach standard error.
std::string QuoteForMessage(std::string_view text, size_t limit = 40);

// Bytes as lower-case hex separated by blanks, cut after `limit` bytes ("... (N bytes)").
std::string HexForMessage(const uint8_t* bytes, size_t count, size_t limit = 32);

}  // namespace velmora
