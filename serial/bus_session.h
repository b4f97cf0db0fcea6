#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/line_setting.h"
#include "protocol/sensor_channel.h"
#include "serial/sensor_transport.h"
#include "serial/session_clock.h"

namespace velmora {

// What a bus session tells its front end, on the session's thread.
class BusListener {
  public:
    virtual ~BusListener() = default;
    // Sensor `index` has a new measurement in its channel's record.
    virtual void Published(size_t /*index*/) {}
    // Sensor `index` stopped answering; it is asked again every kSilentRetry.
    virtual void SensorSilent(size_t /*index*/) {}
    // A silent sensor answers again.
    virtual void SensorBack(size_t /*index*/) {}
    // The device went away; the port is closed.
    virtual void PortLost(const QString& /*reason*/) {}
    // A lost device could be opened again; the polling goes on.
    virtual void PortBack() {}
};

// Several sensors at different addresses on one line (RS-485), polled in turn in
// Answer-output: one request at a time, the next as soon as the last reply is complete
// and the line has been quiet for 3.5 characters (rounded up to the timer's millisecond;
// above 19200 baud that is less than the PC's own delay), so the line carries as many
// transactions as it can. A sensor that does not answer kSilentAfter times in a row is
// asked only every kSilentRetry, so it does not slow the others. Each sensor has a receive
// side of its own (SensorChannel); bytes go to the sensor that was asked.
class BusSession : private TransportSink {
  public:
    static constexpr int kSilentAfter = 3;
    static constexpr std::chrono::milliseconds kSilentRetry{10000};
    // A sensor's turnaround and the delays of a busy machine before a missing reply is given
    // up, beyond the request's and the longest reply's time on the line: a reply that came
    // after its time-out would land with the next sensor asked. It costs only when a sensor
    // really is silent, once per kSilentRetry.
    static constexpr std::chrono::milliseconds kReplyAllowance{250};

    BusSession(SensorTransport& transport, SessionClock& clock, BusListener& listener);
    ~BusSession() override;
    BusSession(const BusSession&) = delete;
    BusSession& operator=(const BusSession&) = delete;

    // The sensors, all of one protocol; add them before Start. Returns the sensor's index.
    size_t AddSensor(uint8_t address, int modelIndex);
    void SetProtocol(int protocolIndex);
    void SetUnit(bool unitIsG);
    size_t SensorCount() const { return sensors_.size(); }
    SensorChannel& channel(size_t index) { return *sensors_[index]->channel; }
    const SensorChannel& channel(size_t index) const { return *sensors_[index]->channel; }
    uint8_t address(size_t index) const { return sensors_[index]->channel->context.busAddress; }
    bool silent(size_t index) const { return sensors_[index]->silent; }

    [[nodiscard]] bool Open(const QString& devicePath, LineSetting line);
    QString OpenFailure() const { return transport_.OpenFailure(); }
    void Close();
    bool IsOpen() const { return transport_.IsOpen(); }
    // > 0: a lost device is tried again at this period.
    void SetReopenPeriod(std::chrono::milliseconds period) { reopenPeriod_ = period; }

    // Begins (or resumes) polling the sensors in turn; Stop ends it after the transaction
    // under way.
    void Start();
    void Stop();
    bool polling() const { return polling_; }

    // A timer of the session's clock fired: ReplyTimeout, Poll (the next request), Reopen.
    void OnTimer(SessionTimer timer);

    // Every channel's one-second rate tick and spectrum estimate.
    void TickRate();
    void EstimateSpectrum();

    // Transactions ended (a reply, or a time-out) since the session was made.
    long transactions() const { return transactions_; }

  private:
    struct Sensor : SensorChannel::Listener {
        BusSession* bus = nullptr;
        size_t index = 0;
        std::unique_ptr<SensorChannel> channel;
        int timeoutsInARow = 0;
        bool silent = false;
        SessionClock::TimePoint retryAt{};

        void FrameCompleted() override { bus->OnFrameCompleted(index); }
        void Published() override { bus->listener_.Published(index); }
        void Acknowledged() override {}
    };

    void Received(const uint8_t* bytes, size_t count) override;
    void Lost(const QString& reason) override;
    void OnFrameCompleted(size_t index);
    void OnReplyTimeout();
    void AskNext();
    void EndTransaction();
    std::chrono::milliseconds ReplyWait(size_t index) const;
    void StopTimers();

    SensorTransport& transport_;
    SessionClock& clock_;
    BusListener& listener_;
    std::vector<std::unique_ptr<Sensor>> sensors_;
    int protocolIndex_ = 0;
    bool unitIsG_ = true;
    LineSetting line_;
    QString devicePath_;
    bool polling_ = false;
    static constexpr size_t kNobody = static_cast<size_t>(-1);
    size_t asked_ = kNobody;  // the sensor whose reply is awaited
    size_t last_ = kNobody;   // the sensor asked last
    std::chrono::milliseconds reopenPeriod_{0};
    long transactions_ = 0;
};

// The quiet time that ends a frame on the line: 3.5 characters.
std::chrono::microseconds FrameGap(LineSetting line);

}  // namespace velmora
