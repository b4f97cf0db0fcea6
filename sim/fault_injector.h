#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "sensor_frames.h"

namespace velmora::sim {

// How a frame is cut into writes.
enum class ChunkMode { Whole, Bytes, Random };

struct FaultOptions {
    double badChecksum = 0;  // probability per frame: one byte altered
    double drop = 0;         // probability per frame: not sent
    double garbage = 0;      // probability per frame: random bytes before it
    ChunkMode chunks = ChunkMode::Whole;
    uint64_t seed = 1;
};

// One write of a frame, made `delay` after the previous one.
struct Piece {
    Bytes bytes;
    std::chrono::microseconds delay{0};
};

// The faults the sensor shows on command, drawn from one seeded generator so that a
// run can be repeated.
class FaultInjector {
  public:
    explicit FaultInjector(const FaultOptions& options)
        : options_(options), random_(options.seed) {}

    bool DrawDrop() { return Draw(options_.drop); }
    bool DrawBadChecksum() { return Draw(options_.badChecksum); }
    bool DrawGarbage() { return Draw(options_.garbage); }

    // Alters one byte after the frame's header (address, function or command, byte count
    // or length stay intact), so the frame keeps its shape and only its check fails.
    void AlterOneByte(Bytes& frame);
    // One to eight random bytes, none equal to `frameStart`, so a receiver waiting for a
    // frame start skips them all.
    Bytes Garbage(uint8_t frameStart);
    // The writes a frame is sent in.
    std::vector<Piece> Split(const Bytes& frame);

  private:
    bool Draw(double probability);
    unsigned Uniform(unsigned low, unsigned high);

    FaultOptions options_;
    std::mt19937_64 random_;
};

}  // namespace velmora::sim
