#include "row_backlog.h"

#include <string_view>

#include "csv_row.h"

namespace velmora {

std::uint64_t CountRows(const std::string& text, std::size_t begin, std::size_t end) {
    std::uint64_t rows = 0;
    while (begin < end) {
        std::size_t next = text.find('\n', begin);
        next = next == std::string::npos || next >= end ? end : next + 1;
        if (!StartsWithHeaderLine(std::string_view(text).substr(begin, next - begin))) {
            ++rows;
        }
        begin = next;
    }
    return rows;
}

void RowBacklog::Append(const std::string& chunk, bool chunkUnitIsG) {
    if (text_.empty()) {
        unitIsG_ = chunkUnitIsG;
    }
    text_ += chunk;
}

void RowBacklog::Written(std::size_t bytes, bool restUnitIsG) {
    text_.erase(0, bytes);
    unitIsG_ = restUnitIsG;
}

std::uint64_t RowBacklog::Trim() {
    const std::string headerG = HeaderLine(true);
    // A unit header in front does not count: it may have been put there by an earlier Trim.
    const std::size_t lead = StartsWithHeaderLine(text_) ? text_.find('\n') + 1 : 0;
    if (text_.size() - lead <= limit_) {
        return 0;
    }
    // Cut after the line that holds the first byte that must go.
    std::size_t cut = text_.find('\n', text_.size() - limit_ - 1);
    cut = cut == std::string::npos ? text_.size() : cut + 1;
    // The rows that stay keep their unit: when a unit header is among the dropped lines,
    // the last of them goes in front of the rows that stay.
    int droppedHeaderUnit = -1;  // -1 none, 1 g, 0 m/s2
    for (std::size_t begin = 0; begin < cut;) {
        const std::size_t end = text_.find('\n', begin);
        const std::size_t next = end == std::string::npos ? cut : end + 1;
        const std::string_view line = std::string_view(text_).substr(begin, next - begin);
        if (StartsWithHeaderLine(line)) {
            droppedHeaderUnit = line == headerG ? 1 : 0;
        }
        begin = next;
    }
    const std::uint64_t dropped = CountRows(text_, 0, cut);
    text_.erase(0, cut);
    if (StartsWithHeaderLine(text_)) {
        unitIsG_ = text_.compare(0, headerG.size(), headerG) == 0;
    } else if (droppedHeaderUnit >= 0 && !text_.empty()) {
        unitIsG_ = droppedHeaderUnit == 1;
        text_.insert(0, HeaderLine(unitIsG_));
    }
    return dropped;
}

std::uint64_t RowBacklog::Discard() {
    const std::uint64_t dropped = CountRows(text_, 0, text_.size());
    text_.clear();
    return dropped;
}

}  // namespace velmora
