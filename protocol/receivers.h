#pragma once

#include <cstddef>
#include <cstdint>

#include "receive_link.h"
#include "sensor_types.h"

namespace velmora {

// Both receive machines take one byte at a time and keep their state in the shared
// ReceiveLink, so any chunking of the same bytes gives the same result.

class ModbusReceiver {
  public:
    ModbusReceiver(ReceiveLink& link, DecodeTarget target, ReceiveEvents& events)
        : link_(link), target_(target), events_(events) {}

    void Feed(uint8_t byte, const DecodeContext& context);
    void Feed(const uint8_t* bytes, size_t count, const DecodeContext& context) {
        for (size_t i = 0; i < count; ++i) {
            Feed(bytes[i], context);
        }
    }

  private:
    void Store(uint8_t byte);
    void CompleteReadReply(const DecodeContext& context);
    void CompleteFrame();

    ReceiveLink& link_;
    DecodeTarget target_;
    ReceiveEvents& events_;
    bool exceptionReply_ = false;  // the frame in progress is address, 0x8x, code, CRC
};

class Tazu68Receiver {
  public:
    Tazu68Receiver(ReceiveLink& link, DecodeTarget target, ReceiveEvents& events)
        : link_(link), target_(target), events_(events) {}

    void Feed(uint8_t byte, const DecodeContext& context);
    void Feed(const uint8_t* bytes, size_t count, const DecodeContext& context) {
        for (size_t i = 0; i < count; ++i) {
            Feed(bytes[i], context);
        }
    }

  private:
    void Store(uint8_t byte);
    bool ChecksumMatches() const;

    ReceiveLink& link_;
    DecodeTarget target_;
    ReceiveEvents& events_;
};

// Both machines over one link: received bytes go to the machine of the protocol selected
// when they arrive.
class ReceiveMachines {
  public:
    ReceiveMachines(ReceiveLink& link, DecodeTarget target, ReceiveEvents& events)
        : modbus_(link, target, events), tazu68_(link, target, events) {}

    void Feed(const uint8_t* bytes, size_t count, const DecodeContext& context) {
        if (context.protocolIndex == kTazu68) {
            tazu68_.Feed(bytes, count, context);
        } else {
            modbus_.Feed(bytes, count, context);
        }
    }

  private:
    ModbusReceiver modbus_;
    Tazu68Receiver tazu68_;
};

}  // namespace velmora
