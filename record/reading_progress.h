#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "recording_reader.h"

namespace velmora {

// The progress and cancel checks of one reading, over all its files.
class ReadingProgress {
  public:
    // Rows between two checks of the cancel flag and two progress calls.
    static constexpr std::size_t kRowsPerCheck = 4096;

    ReadingProgress(const RecordingReadOptions& options, std::uint64_t totalBytes)
        : options_(options), totalBytes_(totalBytes) {}

    // A file of the reading begins; `bytesBefore` were read in the files before it.
    void StartFile(std::uint64_t bytesBefore) { bytesBefore_ = bytesBefore; }

    // Tells the progress; false once the reading is cancelled.
    [[nodiscard]] bool Check(std::uint64_t bytesReadInFile, std::size_t rows) {
        if (options_.progress) {
            const auto done = static_cast<double>(bytesBefore_ + bytesReadInFile);
            const double fraction =
                totalBytes_ > 0 ? std::min(1.0, done / static_cast<double>(totalBytes_)) : 1.0;
            options_.progress(fraction, rows);
        }
        return options_.cancel == nullptr || !options_.cancel->load();
    }

  private:
    const RecordingReadOptions& options_;
    const std::uint64_t totalBytes_;
    std::uint64_t bytesBefore_ = 0;
};

// Counts a line that held no row; the first few are kept with their reason.
inline void NoteBadLine(Recording& recording, std::size_t part, std::uint64_t line,
                        std::string reason) {
    ++recording.badLineCount;
    if (recording.badLines.size() < Recording::kKeptBadLines) {
        recording.badLines.push_back({part, line, std::move(reason)});
    }
}

}  // namespace velmora
