#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "sensor_frames.h"
#include "sensor_state.h"
#include "tx_queue.h"

namespace velmora::sim {

// How the shared line is timed.
struct LineTiming {
    bool real = false;                       // frames take their time at the baud rate
    std::chrono::microseconds turnaround{};  // from the quiet after a request to the reply
};

// The one RS-485 line all sensors share: it carries one frame at a time. A character is
// 11 bits with parity, 10 without; a frame starts no earlier than 3.5 characters after
// the line fell quiet, and a reply begins 3.5 characters plus the turnaround after its
// request ended. Without real timing, characters take no time and only the turnaround
// counts.
class BusLine {
  public:
    explicit BusLine(const LineTiming& timing) : timing_(timing) {}

    Clock::duration CharacterTime(const LineSetting& line) const;
    // The silence that ends a frame: 3.5 characters.
    Clock::duration FrameGap(const LineSetting& line) const;

    // A request of `bytes` bytes that arrived whole at `arrival`: when its last byte
    // was on the line.
    [[nodiscard]] Clock::time_point BookRequest(Clock::time_point arrival, size_t bytes,
                                                const LineSetting& line);
    // A reply to the request that ended at `requestEnd`: the pieces it leaves in.
    [[nodiscard]] std::vector<TimedPiece> BookReply(Clock::time_point requestEnd,
                                                    const Bytes& frame, const LineSetting& line);
    // A frame the sensor sends by itself, due at `ready`.
    [[nodiscard]] std::vector<TimedPiece> BookFrame(Clock::time_point ready, const Bytes& frame,
                                                    const LineSetting& line);

    // When the last frame booked has left the line.
    Clock::time_point busyUntil() const { return busyUntil_; }
    // Forgets what was booked (the program at the other end has gone).
    void Reset() { busyUntil_ = {}; }

  private:
    Clock::time_point StartAtOrAfter(Clock::time_point ready, const LineSetting& line) const;
    std::vector<TimedPiece> Pace(Clock::time_point start, const Bytes& frame,
                                 const LineSetting& line);

    LineTiming timing_;
    Clock::time_point busyUntil_{};
};

}  // namespace velmora::sim
