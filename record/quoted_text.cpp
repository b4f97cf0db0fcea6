/*
 * Copies text byte by byte into a quoted form fit for a message, so control bytes cannot break the
 * line.
 */
#include "quoted_text.h"

#include <cstdio>

namespace velmora {

std::string QuotedText(std::string_view text, std::size_t longest) {
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8, do not compare as negative and get
        // escaped.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    return quoted + (text.size() > longest ? "...'" : "'");
}

std::string QuotedPath(const std::string& path) {
    return QuotedText(path, path.size());
}

}  // namespace velmora
