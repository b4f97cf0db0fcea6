/*
 * Builds the text of CSV rows and header lines with CR LF ends, and recognises headers in text
 * already built. AppendCsvRow joins the values, the rate and a stamp from RowStamp, which formats
 * the local time once per second and reuses it. The header functions share AppendWithCrLf, so
 * writing and recognising agree.
 */
#include "csv_row.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace velmora {

// Expects bare line feeds: "a\nb" becomes "a\r\nb", while an existing CR LF would gain a second
// CR.
void AppendWithCrLf(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            out.push_back('\r');
        }
        out.push_back(c);
    }
}

std::string HeaderLine(bool unitIsG) {
    std::string line;
    AppendWithCrLf(line, unitIsG ? kHeaderG : kHeaderMs2);
    return line;
}

bool StartsWithHeaderLine(std::string_view chunk) {
    static const std::string headerG = HeaderLine(true);
    static const std::string headerMs2 = HeaderLine(false);
    return chunk.substr(0, headerG.size()) == headerG ||
           chunk.substr(0, headerMs2.size()) == headerMs2;
}

bool UnitAfter(std::string_view text, bool unitIsG) {
    // Rows are numbers and a time stamp: only a header line holds this text.
    constexpr std::string_view kHeaderStart = "xAcc(";
    // The last header decides, as it governs the rows that follow the text. Leaving out the final
    // character keeps the line end out of the comparison.
    const size_t last = text.rfind(kHeaderStart);
    if (last == std::string_view::npos) {
        return unitIsG;
    }
    return text.substr(last, kHeaderG.size() - 1) == kHeaderG.substr(0, kHeaderG.size() - 1);
}

void RowStamp::Append(std::string& out, std::chrono::system_clock::time_point when) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // Rounding down keeps the milliseconds within 0 to 999, even for times before the epoch.
    const auto whole = std::chrono::floor<std::chrono::seconds>(when);
    const std::time_t second = std::chrono::system_clock::to_time_t(whole);
    if (!cached_ || second != second_) {
        std::tm local{};
        int length = -1;
        if (localtime_r(&second, &local) != nullptr) {
            length = std::snprintf(prefix_, sizeof prefix_, "%d-%d-%d %d:%d:%d'",
                                   local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec);
        }
        // snprintf returns the length it wanted, which may exceed the buffer; a failed conversion
        // leaves an empty prefix.
        prefixLength_ = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof prefix_ - 1);
        second_ = second;
        cached_ = true;
    }
    out.append(prefix_, prefixLength_);
    char millis[8];
    const auto count = duration_cast<milliseconds>(when - whole).count();
    // Not padded: 45 ms after 9:07:02 ends the stamp with "9:7:2'45 ".
    const auto end = std::to_chars(millis, millis + sizeof millis, count).ptr;
    out.append(millis, end);
    out.push_back(' ');
}

void AppendCsvRow(std::string& out, const ValueTexts& texts, std::string_view rateText,
                  RowStamp& stamp, std::chrono::system_clock::time_point when) {
    // These are the first 21 of the 23 fields.
    texts.AppendJoined(out);
    out.push_back(',');
    out.append(rateText);
    out.push_back(',');
    stamp.Append(out, when);
    out.append("\r\n", 2);
}

}  // namespace velmora
