/*
 * Writes received and sent bytes as hex into one pending text and works out what a size-limited
 * box holds once that text is moved over.
 */
#include "traffic_log.h"

namespace velmora {
namespace {

void AppendHex(std::string& text, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const char hex[3] = {kDigits[byte >> 4], kDigits[byte & 0x0F], ' '};
    text.append(hex, sizeof hex);
}

}  // namespace

void TrafficLog::LogFrameStart(uint8_t byte) {
    if (Full()) {
        return;
    }
    text_ += "Rx: ";
    AppendHex(text_, byte);
}

void TrafficLog::LogByte(uint8_t byte) {
    if (Full()) {
        return;
    }
    AppendHex(text_, byte);
}

void TrafficLog::LogLineEnd() {
    if (Full()) {
        return;
    }
    text_ += "\r\n";
}

// The limit is tested once, before the whole frame, so a long one can carry the text past it.
void TrafficLog::LogTransmit(const uint8_t* bytes, size_t count) {
    if (Full()) {
        return;
    }
    text_ += "Tx: ";
    for (size_t i = 0; i < count; ++i) {
        AppendHex(text_, bytes[i]);
    }
    text_ += "\r\n";
}

std::string TrafficLog::Take() {
    std::string taken;
    taken.swap(text_);
    return taken;
}

std::string FlushIntoLogBox(const std::string& boxText, const std::string& pending) {
    if (pending.empty()) {
        return boxText;
    }
    if (boxText.size() >= kLogBoxLimit) {
        return pending.substr(0, kLogBoxLimit);
    }
    // With 65530 characters in the box and 30 pending, 5 fit and 25 are dropped; the next flush
    // then replaces the full box.
    return boxText + pending.substr(0, kLogBoxLimit - boxText.size());
}

}  // namespace velmora
