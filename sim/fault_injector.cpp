/*
 * Decides by chance which faults a frame suffers, and makes the altered bytes, the garbage and the
 * cuts between writes. All draws advance the same generator, so a run repeats only with the same
 * seed and the same order of calls.
 */
#include "fault_injector.h"

namespace velmora::sim {
namespace {

constexpr size_t kHeaderBytes = 3;
constexpr std::chrono::microseconds kBytePause{200};
constexpr unsigned kLongestRandomPauseUs = 1000;

}  // namespace

bool FaultInjector::Draw(double probability) {
    // A fault that is switched off uses up no random number, leaving the sequence for the others
    // unchanged.
    if (probability <= 0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0, 1)(random_) < probability;
}

unsigned FaultInjector::Uniform(unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random_);
}

void FaultInjector::AlterOneByte(Bytes& frame) {
    if (frame.empty()) {
        return;
    }
    // An 8-byte frame is altered at index 3 to 7; one of three bytes or fewer at its last byte.
    const size_t first = frame.size() > kHeaderBytes ? kHeaderBytes : frame.size() - 1;
    const size_t index =
        Uniform(static_cast<unsigned>(first), static_cast<unsigned>(frame.size() - 1));
    // XOR with a nonzero value is certain to change the byte.
    frame[index] ^= static_cast<uint8_t>(Uniform(1, 255));
}

Bytes FaultInjector::Garbage(uint8_t frameStart) {
    Bytes bytes(Uniform(1, 8));
    for (uint8_t& byte : bytes) {
        do {
            byte = static_cast<uint8_t>(Uniform(0, 255));
        } while (byte == frameStart);
    }
    return bytes;
}

std::vector<Piece> FaultInjector::Split(const Bytes& frame) {
    std::vector<Piece> pieces;
    switch (options_.chunks) {
        case ChunkMode::Whole:
            pieces.push_back({frame, {}});
            break;
        case ChunkMode::Bytes:
            for (size_t i = 0; i < frame.size(); ++i) {
                pieces.push_back(
                    {Bytes{frame[i]}, i == 0 ? std::chrono::microseconds{0} : kBytePause});
            }
            break;
        case ChunkMode::Random:
            for (size_t at = 0; at < frame.size();) {
                // The size is drawn from what remains, so it is at least 1 and the loop ends
                // exactly at the frame's end.
                const size_t size = Uniform(1, static_cast<unsigned>(frame.size() - at));
                const std::chrono::microseconds pause{at == 0 ? 0
                                                              : Uniform(0, kLongestRandomPauseUs)};
                pieces.push_back({Bytes(frame.begin() + at, frame.begin() + at + size), pause});
                at += size;
            }
            break;
    }
    return pieces;
}

}  // namespace velmora::sim
