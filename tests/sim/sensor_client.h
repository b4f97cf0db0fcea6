#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/measurement_record.h"
#include "protocol/receive_link.h"
#include "protocol/receivers.h"
#include "protocol/tx_frame.h"

namespace velmora::simtest {

using std::chrono::milliseconds;

// One published measurement as the core decoded it.
struct Published {
    MeasurementRecord record;
    FreSource freSource;
};

// Collects what the receive machines cause.
class RecordingEvents : public ReceiveEvents {
  public:
    explicit RecordingEvents(const MeasurementRecord& record, const FreSource& freSource)
        : record_(record), freSource_(freSource) {}
    void StopReplyTimer() override {}
    void PublishMeasurement() override { published.push_back({record_, freSource_}); }
    void ConfigAcknowledged() override { ++acknowledgements; }

    std::vector<Published> published;
    int acknowledgements = 0;

  private:
    const MeasurementRecord& record_;
    const FreSource& freSource_;
};

// The core's receive machine of one protocol with its state, fed by hand.
class CoreReceiver {
  public:
    CoreReceiver(int protocolIndex, int modelIndex, uint8_t address);
    void Feed(const uint8_t* bytes, size_t count);

    DecodeContext context;
    ReceiveLink link;
    MeasurementRecord record;
    FreSource freSource = FreSource::Device;
    RecordingEvents events{record, freSource};

  private:
    std::unique_ptr<ModbusReceiver> modbus_;
    std::unique_ptr<Tazu68Receiver> tazu68_;
};

// The tool's side of the line, without any window: the device opened with termios,
// requests built by the core, replies assembled and decoded by the core.
class SensorClient {
  public:
    SensorClient(int protocolIndex, int modelIndex, uint8_t address);
    ~SensorClient();

    bool Open(const std::string& path, int baud = 9600, char parity = 'N');
    void Close();
    bool SetLine(int baud, char parity);
    bool Send(const TxFrame& frame);
    bool SendBytes(const uint8_t* bytes, size_t count);

    // Reads and feeds the receive machine until `done` holds or `timeout` passes.
    bool ReadUntil(const std::function<bool()>& done, milliseconds timeout);
    // Reads until the line stays quiet for `quiet`.
    void Drain(milliseconds quiet);
    // Sends the read request and waits for a complete frame; false on timeout.
    bool Poll(milliseconds timeout = milliseconds{3000});
    // Sends a command and waits for its acknowledgement.
    bool Command(const TxFrame& frame, milliseconds timeout = milliseconds{3000});
    void SetAddress(uint8_t address) { receiver.context.busAddress = address; }

    int FrameCount() const { return receiver.link.frameCount; }
    CoreReceiver receiver;

  private:
    int fd_ = -1;
    int protocolIndex_;
    int modelIndex_;
};

}  // namespace velmora::simtest
