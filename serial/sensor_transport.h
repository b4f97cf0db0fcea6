#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "protocol/line_setting.h"

namespace velmora {

// Where a transport reports what arrives, on the thread the transport runs on.
class TransportSink {
  public:
    virtual ~TransportSink() = default;
    virtual void Received(const uint8_t* bytes, size_t count) = 0;
    // The device went away; the transport has closed itself already. `reason` says what
    // happened in the tool's own words.
    virtual void Lost(const QString& reason) = 0;
};

// The line to a sensor as a session sees it: a serial port, a pseudo-terminal, or a
// scripted peer in tests.
class SensorTransport {
  public:
    virtual ~SensorTransport() = default;
    virtual void SetSink(TransportSink* sink) = 0;
    // Opens (or reopens) the device; false with OpenFailure() when it cannot be.
    [[nodiscard]] virtual bool Open(const QString& devicePath, LineSetting line) = 0;
    // Why the last Open failed, in the tool's words (the caller names the device).
    virtual QString OpenFailure() const = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Queues the bytes for sending without blocking; false when they could not be queued.
    [[nodiscard]] virtual bool Write(const uint8_t* bytes, size_t count) = 0;
};

}  // namespace velmora
