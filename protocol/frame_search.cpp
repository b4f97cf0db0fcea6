/*
 * Finds frames by trial: at each offset that could start one, it runs the real receive machine on
 * the following bytes and checks how that ended. FindFrames tries Modbus first, then Tazu_68 at
 * the same offset. A hit is recorded and the search resumes at its end; a failure moves on by a
 * single byte, so a frame beginning inside a false start is still found. One Attempt serves all
 * offsets, and its link holds the result only until the next Run.
 */
#include "frame_search.h"

#include <memory>

#include "crc16.h"
#include "receivers.h"
#include "reply_layouts.h"
#include "sensor_types.h"
#include "tazu68_frames.h"

namespace velmora {
namespace {

constexpr uint8_t kModbusException = 0x80;
constexpr size_t kModbusExceptionLength = 5;

bool IsReadFunction(uint8_t code) {
    // Clearing the top bit maps 0x83 and 0x84 to 0x03 and 0x04, so exceptions pass too.
    const uint8_t function = code & ~kModbusException;
    return function == 0x03 || function == 0x04;
}

// One receive machine run from a chosen offset until it completes a frame.
class Attempt : private ReceiveEvents {
  public:
    // Clears the link state and counters first, because Checked relies on counts from this run
    // alone. Returns the offset past the last byte fed, or 0 if no frame completed; a completed
    // run has consumed a byte, so 0 is unambiguous.
    template <class Machine>
    size_t Run(const uint8_t* bytes, size_t count, size_t from, uint8_t busAddress) {
        link_.receiveState = ReceiveState::Idle;
        link_.rxCount = 0;
        link_.frameCount = 0;
        link_.missCount = 0;
        completed_ = false;
        Machine machine(link_, {record_, freSource_}, *this);
        DecodeContext context;
        context.busAddress = busAddress;
        size_t at = from;
        // A fresh machine is Idle as well, so giving up is tested only once a byte has been fed.
        while (at < count && !completed_ && !Abandoned(at > from)) {
            machine.Feed(bytes[at++], context);
        }
        link_.trafficLog.Take();
        return completed_ ? at : 0;
    }

    const ReceiveLink& link() const { return link_; }
    bool Checked() const { return link_.frameCount == 1 && link_.missCount == 0; }

  private:
    // A machine back at rest without completing (a Tazu_68 length above 60) gave up.
    bool Abandoned(bool started) const {
        return started && link_.receiveState == ReceiveState::Idle;
    }
    // The machines' call to stop the reply timer serves as the completion signal that ends Run.
    void StopReplyTimer() override { completed_ = true; }
    void PublishMeasurement() override {}
    void ConfigAcknowledged() override {}

    ReceiveLink link_;
    // Scratch targets for the machine's decoding; the search never reads them.
    MeasurementRecord record_;
    FreSource freSource_ = FreSource::Device;
    bool completed_ = false;
};

}  // namespace

std::vector<FoundFrame> FindFrames(const uint8_t* bytes, size_t count) {
    std::vector<FoundFrame> found;
    auto attempt = std::make_unique<Attempt>();
    size_t at = 0;
    while (at < count) {
        // Modbus: an address, then a read function or its exception.
        if (at + 1 < count && bytes[at] != 0 && IsReadFunction(bytes[at + 1])) {
            const size_t end = attempt->Run<ModbusReceiver>(bytes, count, at, bytes[at]);
            const ReceiveLink& link = attempt->link();
            // An exception must be exactly five bytes with a CRC of its own that comes to 0; a
            // normal reply relies on Checked and needs a nonzero byte count.
            const bool exception = (link.rxBuffer[1] & kModbusException) != 0;
            const bool valid = end != 0 && (exception ? link.rxCount == kModbusExceptionLength &&
                                                            Crc16(link.rxBuffer.data(),
                                                                  kModbusExceptionLength) == 0
                                                      : attempt->Checked() && link.rxBuffer[2] > 0);
            if (valid) {
                const uint8_t function = link.rxBuffer[1] & ~kModbusException;
                found.push_back({function == 0x03 ? kModbus03 : kModbus04, link.rxBuffer[0],
                                 link.rxBuffer[1], link.rxBuffer[2], exception, end});
                at = end;
                continue;
            }
        }
        if (bytes[at] == kTazu68Header) {
            const size_t end = attempt->Run<Tazu68Receiver>(bytes, count, at, 0);
            const ReceiveLink& link = attempt->link();
            // Completion is not enough: the length must also be one the decoders have a layout
            // for.
            if (end != 0 && attempt->Checked() &&
                FindReply(kTazu68Replies, link.rxBuffer[1]) != nullptr) {
                found.push_back(
                    {kTazu68, link.rxBuffer[2], link.rxBuffer[3], link.rxBuffer[1], false, end});
                at = end;
                continue;
            }
        }
        ++at;
    }
    return found;
}

}  // namespace velmora
