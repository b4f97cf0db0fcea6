/*
 * Feeds bytes to the receiver that context.protocolIndex selects and keeps what comes out: link
 * holds the counters, state and log, while events records the calls the receiver made. A test may
 * preset link, calls Feed once or more, then reads the fields. Both receivers share the same link,
 * measurements and events.
 */
#pragma once

// A receive machine wired to fake events, as the window wires it to its own.

#include <string>
#include <vector>

#include "protocol/measurements.h"
#include "protocol/receivers.h"

namespace velmora::test {

struct FakeEvents : ReceiveEvents {
    explicit FakeEvents(Measurements& m) : measurements(m) {}
    void StopReplyTimer() override { ++timerStops; }
    void PublishMeasurement() override {
        // Publishing comes first, so the joined texts saved below are those of the record just
        // published.
        measurements.PublishMeasurement();
        published.push_back(measurements.Texts().Joined());
    }
    void ConfigAcknowledged() override { ++acknowledgements; }

    Measurements& measurements;
    int timerStops = 0;
    int acknowledgements = 0;
    std::vector<std::string> published;
};

struct Harness {
    explicit Harness(int protocol, int model = 2, uint8_t address = 1, bool unitIsG = true) {
        context.protocolIndex = protocol;
        context.modelIndex = model;
        context.busAddress = address;
        context.unitIsG = unitIsG;
    }

    void Feed(const std::vector<uint8_t>& bytes) { Feed(bytes.data(), bytes.size()); }
    void Feed(const uint8_t* bytes, size_t count) {
        if (context.protocolIndex == 0) {
            tazu.Feed(bytes, count, context);
        } else {
            modbus.Feed(bytes, count, context);
        }
    }

    // Declaration order is construction order: events needs measurements, and the receivers need
    // link, measurements and events.
    Measurements measurements;
    ReceiveLink link;
    FakeEvents events{measurements};
    DecodeContext context;
    ModbusReceiver modbus{link, measurements.Target(), events};
    Tazu68Receiver tazu{link, measurements.Target(), events};
};

}  // namespace velmora::test
