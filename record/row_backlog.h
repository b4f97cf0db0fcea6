#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// Rows that could not be written yet (a full disk, a file size limit), kept in memory and
// written ahead of the next chunk. Past `limit` bytes (a unit header in front not counted)
// the oldest whole lines are dropped and counted; the unit header of the rows that stay is
// kept in front of them.
class RowBacklog {
  public:
    explicit RowBacklog(std::size_t limit) : limit_(limit) {}

    bool Empty() const { return text_.empty(); }
    // File text (whole lines, oldest first) waiting to be written.
    const std::string& Text() const { return text_; }
    // The unit of the first rows of the text.
    bool UnitIsG() const { return unitIsG_; }

    // Puts a chunk of whole lines, whose first rows have the unit `chunkUnitIsG`, behind
    // what is kept.
    void Append(const std::string& chunk, bool chunkUnitIsG);
    // The first `bytes` of the text (whole lines) went into the file; the rows left have
    // the unit `restUnitIsG`.
    void Written(std::size_t bytes, bool restUnitIsG);
    // Drops the oldest lines until the text fits in the limit; returns the rows dropped.
    std::uint64_t Trim();
    // Gives everything up; returns the rows dropped.
    std::uint64_t Discard();

  private:
    std::size_t limit_;
    std::string text_;
    bool unitIsG_ = true;
};

// The rows (lines that are not unit headers) of whole-line file text.
std::uint64_t CountRows(const std::string& text, std::size_t begin, std::size_t end);

}  // namespace velmora
