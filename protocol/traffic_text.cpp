/*
 * Splits a line at blanks and collects the byte values of its hex tokens, leaving out those
 * between a Tx: marker and the next Rx: one.
 */
#include "traffic_text.h"

namespace velmora {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::vector<uint8_t>> ReceivedBytesOfLine(std::string_view line,
                                                        std::string* badToken) {
    std::vector<uint8_t> received;
    bool receiving = true;  // bare bytes are received bytes
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        const std::string_view token = line.substr(start, pos - start);
        // Blanks at the line's end leave an empty token, which must not reach token.back() below.
        if (token.empty()) {
            break;
        }
        if (token == "Rx:" || token == "Tx:") {
            receiving = token == "Rx:";
            continue;
        }
        // A single digit counts as a byte whose high digit is 0: "a" gives 10, and "3f" gives 3 <<
        // 4 | 15 = 63.
        const int high = token.size() == 2 ? HexDigit(token[0]) : 0;
        const int low = HexDigit(token.back());
        // Tokens of a transmitted run are checked too, so a bad one there also fails the line.
        if (token.size() > 2 || high < 0 || low < 0) {
            if (badToken != nullptr)
                *badToken = std::string(token);
            return std::nullopt;
        }
        if (receiving) {
            received.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    }
    return received;
}

}  // namespace velmora
