#pragma once

#include <string>
#include <string_view>

#include "record_failure.h"

namespace velmora {

enum class ChunkStep { Done, Open, Write, Close };

struct ChunkOutcome {
    ChunkStep failedAt = ChunkStep::Done;  // Done: the whole chunk is in the file
    RecordFailure failure;

    bool ok() const { return failedAt == ChunkStep::Done; }
};

// Appends `prefix` and then `chunk` to the file at `path` in one open-write-close step,
// creating the file when it is missing. Every write's count, the flush and the close are
// checked. When any of them fails (a full disk shows as a short write) the file is cut
// back to its length before the chunk, or removed if the chunk created it, so a file
// never ends in a torn line.
ChunkOutcome AppendChunkToFile(const std::string& path, std::string_view prefix,
                               std::string_view chunk);

// A file size limit (ulimit -f) would end the process with SIGXFSZ in the middle of a
// chunk; ignored, the write fails with EFBIG and takes the way of a full disk. Every
// program that records calls this at start.
void IgnoreFileSizeSignal();

// Creates the folder of `path` (and its parents) when it does not exist.
ChunkOutcome EnsureFolderOf(const std::string& path);

}  // namespace velmora
