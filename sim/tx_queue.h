#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "fault_injector.h"

namespace velmora::sim {

using Clock = std::chrono::steady_clock;

// The bytes waiting for the line, as the pieces each frame is written in. A piece goes
// out its delay after the previous one; pieces without a delay go out together.
class TxQueue {
  public:
    void Push(std::vector<Piece> pieces);
    size_t QueuedBytes() const { return queuedBytes_; }
    bool Empty() const { return pieces_.empty(); }
    void Clear();

    // Writes what is due to `fd`. Returns when the next piece is due, or nothing when
    // the queue is empty or the descriptor is full (`blocked` then tells which).
    std::optional<Clock::time_point> Write(int fd, Clock::time_point now, bool& blocked);

  private:
    std::deque<Piece> pieces_;
    size_t queuedBytes_ = 0;
    Clock::time_point lastWrite_{};
    std::vector<uint8_t> batch_;
};

}  // namespace velmora::sim
