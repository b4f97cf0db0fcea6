#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quoted_text.h"
#include "recording_reader.h"

namespace velmora {

enum class RecordingFileKind { Csv, TrafficLog };

// What the start of a file says about it, before it is read in full.
struct RecordingProbe {
    std::string path;
    RecordingFileKind kind = RecordingFileKind::Csv;
    std::uint64_t size = 0;
    // The first row's time stamp, when one stands in the first block (CSV only).
    std::optional<std::int64_t> firstStampMs;
    // Bytes per line in the first block, for guessing the rows of the whole file.
    double bytesPerLine = 0;
};

// Opens `path` and tells a recording (its first line a header line) from a traffic log
// (its first line hex bytes or "Rx:"/"Tx:" runs) and from anything else: a folder, an
// empty or binary file (NUL bytes in its first line: a sparse file is refused at once)
// or another text. False with `outcome` and a message naming the file when it is
// neither.
[[nodiscard]] bool ProbeRecordingFile(const std::string& path, RecordingProbe& probe,
                                      ReadOutcome& outcome, std::string& message);

// The UTF-8 byte order mark an editor may put in front of the header line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace velmora
