#include "tx_queue.h"

#include <unistd.h>

#include <cerrno>

namespace velmora::sim {

void TxQueue::Push(std::vector<Piece> pieces) {
    for (Piece& piece : pieces) {
        queuedBytes_ += piece.bytes.size();
        pieces_.push_back(std::move(piece));
    }
}

void TxQueue::Clear() {
    pieces_.clear();
    queuedBytes_ = 0;
}

std::optional<Clock::time_point> TxQueue::Write(int fd, Clock::time_point now, bool& blocked) {
    blocked = false;
    while (!pieces_.empty()) {
        const Clock::time_point due = lastWrite_ + pieces_.front().delay;
        if (pieces_.front().delay.count() > 0 && now < due) {
            return due;
        }
        // The due piece and every undelayed piece after it go out in one write.
        batch_.clear();
        size_t count = 0;
        for (const Piece& piece : pieces_) {
            if (count > 0 && piece.delay.count() > 0) {
                break;
            }
            batch_.insert(batch_.end(), piece.bytes.begin(), piece.bytes.end());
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
        while (remaining > 0) {
            Piece& front = pieces_.front();
            if (remaining >= front.bytes.size()) {
                remaining -= front.bytes.size();
                pieces_.pop_front();
            } else {
                front.bytes.erase(front.bytes.begin(), front.bytes.begin() + remaining);
                front.delay = {};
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
