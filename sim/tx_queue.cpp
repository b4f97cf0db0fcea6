/*
 * Holds outgoing bytes in order and writes them to the device once they are due. An entry can wait
 * for a point in time, for a gap after the last write, or for both. Write sends what is ready and
 * tells the caller what to wait for next.
 */
#include "tx_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::sim {

void TxQueue::Push(std::vector<Piece> pieces, Clock::time_point notBefore) {
    for (Piece& piece : pieces) {
        queuedBytes_ += piece.bytes.size();
        entries_.push_back({std::move(piece.bytes), piece.delay, notBefore});
        // Only the first piece waits for the given time; the rest follow in queue order, held back
        // by their own delay alone.
        notBefore = {};
    }
}

void TxQueue::Push(std::vector<TimedPiece> pieces) {
    for (TimedPiece& piece : pieces) {
        queuedBytes_ += piece.bytes.size();
        entries_.push_back({std::move(piece.bytes), {}, piece.due});
    }
}

void TxQueue::Clear() {
    entries_.clear();
    queuedBytes_ = 0;
}

Clock::time_point TxQueue::DueAt(const Entry& entry) const {
    if (entry.delay.count() > 0) {
        return std::max(entry.notBefore, lastWrite_ + entry.delay);
    }
    return entry.notBefore;
}

// A returned time is when the front entry falls due. No time means an empty queue or, with
// `blocked` set, a device that must first take more bytes.
std::optional<Clock::time_point> TxQueue::Write(int fd, Clock::time_point now, bool& blocked) {
    blocked = false;
    while (!entries_.empty()) {
        const Clock::time_point due = DueAt(entries_.front());
        if (now < due) {
            return due;
        }
        // The due piece and every piece after it that is due without a delay go out in
        // one write.
        batch_.clear();
        size_t count = 0;
        for (const Entry& entry : entries_) {
            // A delayed entry ends the batch because its gap counts from the write about to
            // happen.
            if (count > 0 && (entry.delay.count() > 0 || now < entry.notBefore)) {
                break;
            }
            batch_.insert(batch_.end(), entry.bytes.begin(), entry.bytes.end());
            ++count;
        }
        const ssize_t written = write(fd, batch_.data(), batch_.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            blocked = errno == EAGAIN;
            if (!blocked) {
                Clear();  // the device is gone: what was queued is lost
            }
            return std::nullopt;
        }
        lastWrite_ = now;
        auto remaining = static_cast<size_t>(written);
        queuedBytes_ -= remaining;
        // Whole entries go and a partly sent one is trimmed: with entries of 4 and 6 bytes and 7
        // written, the last 3 bytes stay and are due at once, as their wait is over.
        while (remaining > 0) {
            Entry& front = entries_.front();
            if (remaining >= front.bytes.size()) {
                remaining -= front.bytes.size();
                entries_.pop_front();
            } else {
                front.bytes.erase(front.bytes.begin(),
                                  front.bytes.begin() + static_cast<long>(remaining));
                front.delay = {};
                front.notBefore = {};
                remaining = 0;
            }
        }
        if (static_cast<size_t>(written) < batch_.size()) {
            blocked = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace velmora::sim
