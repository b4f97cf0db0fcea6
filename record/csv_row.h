#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "protocol/value_texts.h"

namespace velmora {

// The header lines, chosen by the unit of acceleration when a header is placed.
inline constexpr std::string_view kHeaderG =
    "xAcc(g),yAcc(g),zAcc(g),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),zVel(m/s),"
    "xDisp(m),yDisp(m),zDisp(m),xDc(g),yDc(g),zDc(g),xAc(g),yAc(g),zAc(g),xVp(g),yVp(g),"
    "zVp(g),Output(HZ),Time\n";
inline constexpr std::string_view kHeaderMs2 =
    "xAcc(m/s2),yAcc(m/s2),zAcc(m/s2),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/s),yVel(m/s),"
    "zVel(m/s),xDisp(m),yDisp(m),zDisp(m),xDc(m/s2),yDc(m/s2),zDc(m/s2),xAc(m/s2),yAc(m/s2),"
    "zAc(m/s2),xVp(m/s2),yVp(m/s2),zVp(m/s2),Output(HZ),Time\n";

// Appends `text` with every line feed written as CR LF, the line end of the files.
void AppendWithCrLf(std::string& out, std::string_view text);

// The header line of a unit as it stands in a file (CR LF).
std::string HeaderLine(bool unitIsG);

// Whether a chunk of file text begins with one of the two header lines.
bool StartsWithHeaderLine(std::string_view chunk);

// The unit of the rows after whole-line file text whose first rows have the unit
// `unitIsG`: the unit of its last header line, if it has one.
bool UnitAfter(std::string_view text, bool unitIsG);

// The row time stamp "year-month-day hour:minute:second'millisecond " in local time,
// without leading zeros and with its trailing blank. The local-time conversion is done
// once per second; rows within the same second only add their milliseconds.
class RowStamp {
  public:
    void Append(std::string& out, std::chrono::system_clock::time_point when);

  private:
    std::time_t second_ = 0;
    bool cached_ = false;
    char prefix_[64] = "";
    size_t prefixLength_ = 0;
};

// One row of 23 fields: the 21 value texts, the output rate text and the time stamp,
// joined by "," and ended with CR LF.
void AppendCsvRow(std::string& out, const ValueTexts& texts, std::string_view rateText,
                  RowStamp& stamp, std::chrono::system_clock::time_point when);

}  // namespace velmora
