#pragma once

#include <string>

namespace velmora {

// A recording that could not be saved: the file or folder concerned and why,
// for example "cannot open the file: Read-only file system".
struct RecordFailure {
    std::string path;
    std::string reason;
};

}  // namespace velmora
