#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "measurement_record.h"
#include "sensor_types.h"
#include "traffic_log.h"

namespace velmora {

// What a receive machine causes outside itself. The controller implements it; tests fake it.
class ReceiveEvents {
  public:
    virtual ~ReceiveEvents() = default;
    // A frame completed: the reply timeout is no longer needed.
    virtual void StopReplyTimer() = 0;
    // The record holds a new valid measurement.
    virtual void PublishMeasurement() = 0;
    // A configuration command was acknowledged (posted, handled later).
    virtual void ConfigAcknowledged() = 0;
};

// State shared by both receive machines; only the machine of the selected protocol runs.
struct ReceiveLink {
    static constexpr size_t kBufferSize = 4096;

    ReceiveState receiveState = ReceiveState::Idle;
    std::array<uint8_t, kBufferSize> rxBuffer{};
    size_t rxCount = 0;
    int frameCount = 0;    // complete frames since the last rate tick
    double missCount = 0;  // frames rejected: a bad checksum, or too short to decode
    std::string missCountText = "0";
    TrafficLog trafficLog;

    void CountMiss();
    void ResetMissCount();
};

// What the decoders need to know at the moment a frame completes.
struct DecodeContext {
    uint8_t busAddress = 0;
    int modelIndex = 0;
    int protocolIndex = 0;
    bool unitIsG = true;
};

// Where decoded values go.
struct DecodeTarget {
    MeasurementRecord& record;
    FreSource& freSource;
};

}  // namespace velmora
