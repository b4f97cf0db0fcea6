/*
 * Books requests, replies and unprompted frames onto one shared timeline, and cuts outgoing frames
 * into timed pieces. Each booking starts at its own ready time or one gap after the previous
 * booking, whichever is later, then moves busyUntil_ to its own end. The order of calls is
 * therefore the order on the line, and a reply builds on the end time that BookRequest returned.
 */
#include "bus_line.h"

#include <algorithm>

namespace velmora::sim {
namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

// Pieces of a paced frame are at least this long, so a fast line does not wake the
// simulator for every byte.
constexpr nanoseconds kShortestPiece{500000};

}  // namespace

Clock::duration BusLine::CharacterTime(const LineSetting& line) const {
    if (!timing_.real || line.baud <= 0) {
        return Clock::duration::zero();
    }
    // At 9600 baud without parity this gives 10 * 1000000000 / 9600 = 1041666 ns per character.
    const long long bits = line.parity == 'N' ? 10 : 11;
    return duration_cast<Clock::duration>(nanoseconds(bits * 1000000000LL / line.baud));
}

Clock::duration BusLine::FrameGap(const LineSetting& line) const {
    // Multiplying before halving keeps 3.5 exact in integers; 7 / 2 on its own would be 3.
    return CharacterTime(line) * 7 / 2;
}

Clock::time_point BusLine::StartAtOrAfter(Clock::time_point ready, const LineSetting& line) const {
    // The default time point means nothing is booked yet, so the first frame owes no gap.
    if (busyUntil_ == Clock::time_point{}) {
        return ready;
    }
    return std::max(ready, busyUntil_ + FrameGap(line));
}

Clock::time_point BusLine::BookRequest(Clock::time_point arrival, size_t bytes,
                                       const LineSetting& line) {
    const Clock::time_point start = StartAtOrAfter(arrival, line);
    busyUntil_ = start + CharacterTime(line) * static_cast<long>(bytes);
    return busyUntil_;
}

std::vector<TimedPiece> BusLine::BookReply(Clock::time_point requestEnd, const Bytes& frame,
                                           const LineSetting& line) {
    const Clock::time_point ready = requestEnd + FrameGap(line) + timing_.turnaround;
    return Pace(StartAtOrAfter(ready, line), frame, line);
}

std::vector<TimedPiece> BusLine::BookFrame(Clock::time_point ready, const Bytes& frame,
                                           const LineSetting& line) {
    return Pace(StartAtOrAfter(ready, line), frame, line);
}

std::vector<TimedPiece> BusLine::Pace(Clock::time_point start, const Bytes& frame,
                                      const LineSetting& line) {
    const Clock::duration character = CharacterTime(line);
    busyUntil_ = start + character * static_cast<long>(frame.size());
    // Leaving here also keeps the division below from dividing by zero.
    if (character == Clock::duration::zero()) {
        return {{frame, start}};
    }
    // At 115200 baud without parity a character takes 86805 ns, so a piece holds 5; at 9600 the
    // quotient is 0 and is raised to 1.
    const size_t perPiece = std::max<size_t>(1, kShortestPiece / character);
    std::vector<TimedPiece> pieces;
    for (size_t at = 0; at < frame.size(); at += perPiece) {
        const size_t end = std::min(frame.size(), at + perPiece);
        // A piece falls due when its last byte has crossed the line, so the final one is due at
        // busyUntil_.
        pieces.push_back(
            {Bytes(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(end)),
             start + character * static_cast<long>(end)});
    }
    return pieces;
}

}  // namespace velmora::sim
