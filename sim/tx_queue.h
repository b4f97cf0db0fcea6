#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "fault_injector.h"

namespace velmora::sim {

using Clock = std::chrono::steady_clock;

// A piece of a frame that may go out at `due` and not before.
struct TimedPiece {
    Bytes bytes;
    Clock::time_point due;
};

// The bytes waiting for the line, as the pieces each frame is written in. A piece goes
// out when it is due: its delay after the previous write, and not before its own time;
// pieces due together go out in one write.
class TxQueue {
  public:
    // Pieces cut by the fault injector; the first one not before `notBefore`.
    void Push(std::vector<Piece> pieces, Clock::time_point notBefore = {});
    // Pieces paced by the line.
    void Push(std::vector<TimedPiece> pieces);
    size_t QueuedBytes() const { return queuedBytes_; }
    bool Empty() const { return entries_.empty(); }
    void Clear();

    // Writes what is due to `fd`. Returns when the next piece is due, or nothing when
    // the queue is empty or the descriptor is full (`blocked` then tells which).
    std::optional<Clock::time_point> Write(int fd, Clock::time_point now, bool& blocked);

  private:
    struct Entry {
        Bytes bytes;
        std::chrono::microseconds delay{0};
        Clock::time_point notBefore{};
    };
    Clock::time_point DueAt(const Entry& entry) const;

    std::deque<Entry> entries_;
    size_t queuedBytes_ = 0;
    Clock::time_point lastWrite_{};
    std::vector<uint8_t> batch_;
};

}  // namespace velmora::sim
