/*
 * Makes outside text and raw bytes fit for one line of a message. Both functions cut by input
 * bytes, before escaping or formatting, and name the full length only when something was left out.
 */
#include "message_text.h"

#include <cstdio>

namespace velmora {

std::string QuoteForMessage(std::string_view text, size_t limit) {
    std::string quoted = "'";
    // An escape takes up to four characters, so the output can be longer than `limit`.
    const size_t shown = text.size() <= limit ? text.size() : limit;
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large values and print as two digits.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' || byte == '\'') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    quoted += '\'';
    if (shown < text.size()) {
        // With the default limit, a text of 60 bytes shows 40 and then "... (60 bytes)", outside
        // the quotes.
        quoted += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

std::string HexForMessage(const uint8_t* bytes, size_t count, size_t limit) {
    std::string text;
    const size_t shown = count <= limit ? count : limit;
    for (size_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        // The blank goes before each byte but the first, so none is left at the end.
        if (i > 0) {
            text += ' ';
        }
        text += hex;
    }
    if (shown < count) {
        text += " ... (" + std::to_string(count) + " bytes)";
    }
    return text;
}

}  // namespace velmora
