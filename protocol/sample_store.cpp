/*
 * Appends samples so that the newest 2048 per axis can be read without wrapping.
 */
#include "sample_store.h"

#include <algorithm>

namespace velmora {

SampleStore::SampleStore() {
    for (int i = 0; i < kHistory; ++i) {
        xValues_[i] = i;
    }
}

void SampleStore::Append(double x, double y, double z) {
    samples_[0][writeCursor_ + kHistory] = x;
    samples_[1][writeCursor_ + kHistory] = y;
    samples_[2][writeCursor_ + kHistory] = z;
    filled_ = std::min(filled_ + 1, kHistory);
    if (++writeCursor_ == kHistory) {
        // Copy before resetting the cursor: Newest(axis, 2048) then starts at index 0 and finds
        // the same samples there.
        for (auto& axis : samples_) {
            std::copy(axis.begin() + kHistory, axis.end(), axis.begin());
        }
        writeCursor_ = 0;
    }
}

}  // namespace velmora
