// Arbitrary and mangled bytes through both receive machines; built with AddressSanitizer
// and UndefinedBehaviorSanitizer, so any out-of-bounds access or overflow fails the run.

#include <gtest/gtest.h>

#include <random>

#include "frames.h"
#include "receiver_harness.h"

namespace velmora {
namespace {

using test::Bytes;

Bytes ValidFrame(std::mt19937& random, int protocol) {
    Bytes data(random() % 70);
    for (auto& b : data)
        b = static_cast<uint8_t>(random());
    if (protocol == kTazu68) {
        data.resize(std::min<size_t>(data.size(), 56));
        return test::Tazu68Frame(1, 0x18, data);
    }
    return test::ModbusReply(1, static_cast<uint8_t>(protocol + 2), data);
}

TEST(ReceiverFuzzTest, ArbitraryBytesNeverBreakTheMachines) {
    std::mt19937 random(20261215);
    for (int protocol : {kTazu68, kModbus03, kModbus04}) {
        for (int model = 0; model < 4; ++model) {
            for (bool unitIsG : {true, false}) {
                test::Harness h(protocol, model, 1, unitIsG);
                for (int round = 0; round < 3000; ++round) {
                    Bytes chunk;
                    switch (random() % 3) {
                        case 0:  // noise, biased towards frame starts
                            chunk.resize(random() % 64);
                            for (auto& b : chunk) {
                                b = random() % 4 == 0 ? (random() % 2 ? 0x68 : 0x01)
                                                      : static_cast<uint8_t>(random());
                            }
                            break;
                        case 1:  // a valid frame
                            chunk = ValidFrame(random, protocol);
                            break;
                        default: {  // a valid frame with one byte changed or cut short
                            chunk = ValidFrame(random, protocol);
                            chunk[random() % chunk.size()] = static_cast<uint8_t>(random());
                            chunk.resize(random() % (chunk.size() + 1));
                        }
                    }
                    if (random() % 50 == 0)
                        h.link.receiveState = ReceiveState::TimedOut;
                    h.Feed(chunk);
                    ASSERT_LE(h.link.rxCount, ReceiveLink::kBufferSize);
                }
                // Only the log's own characters ever appear.
                for (char c : h.link.trafficLog.Text()) {
                    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) || c == ' ' ||
                                c == 'R' || c == 'x' || c == ':' || c == '\r' || c == '\n');
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmora
