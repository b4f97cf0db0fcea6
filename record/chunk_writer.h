#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record_failure.h"

namespace velmora {

enum class ChunkStep { Done, Open, Write, Close };

struct ChunkOutcome {
    ChunkStep failedAt = ChunkStep::Done;  // Done: the whole chunk is in the file
    RecordFailure failure;
    int error = 0;  // the system's error number of the failure (EEXIST, EFBIG, ...)

    bool ok() const { return failedAt == ChunkStep::Done; }
};

enum class ChunkFile {
    CreateNew,       // the file must not exist yet (an exclusive open): a file of our own
    AppendExisting,  // the file must exist: one that was begun before
};

// Appends `prefix` and then `chunk` to the file at `path` in one open-write-close step.
// Both reach the file in one write() (repeated only for what a short write left over), so
// no line of whole-line text is ever split between two writes. Every write's count and
// the close are checked. When any of them fails (a full disk shows as a short write) the
// file is cut back to its length before the chunk, or removed if the chunk created it, so
// a file never ends in a torn line. The open never blocks (a FIFO without a reader fails).
ChunkOutcome AppendChunkToFile(const std::string& path, std::string_view prefix,
                               std::string_view chunk, ChunkFile mode);

// A file size limit (ulimit -f) would end the process with SIGXFSZ in the middle of a
// chunk; ignored, the write fails with EFBIG and takes the way of a full disk. Every
// program that records calls this at start.
void IgnoreFileSizeSignal();

// The largest size a file of this process may reach (the soft file size limit, ulimit -f);
// UINTMAX_MAX when there is none.
std::uintmax_t FileSizeLimit();

// Creates the folder of `path` (and its parents) when it does not exist.
ChunkOutcome EnsureFolderOf(const std::string& path);

}  // namespace velmora
