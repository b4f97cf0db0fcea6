#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "protocol/config_commands.h"
#include "protocol/line_setting.h"
#include "protocol/polling.h"
#include "protocol/sensor_channel.h"
#include "protocol/tx_frame.h"
#include "serial/sensor_transport.h"
#include "serial/session_clock.h"

namespace velmora {

enum class OutputMode : int { Answer = 0, Auto = 1 };

// What a session tells its front end, on the session's thread. Every call comes after
// the session's own state is settled, so a front end may call back into it.
class SessionListener {
  public:
    virtual ~SessionListener() = default;
    // The output mode the front end shows: detected, decided or chosen.
    virtual void ModeShown(OutputMode) {}
    // After the probe: a sensor answers at the current line settings.
    virtual void SensorFound() {}
    // After the probe: nobody answered. Nothing is polled until the front end says so.
    virtual void NoReply() {}
    // A new measurement is in the channel's record.
    virtual void Published() {}
    // A request got no complete reply within the reply time-out.
    virtual void RequestTimedOut() {}
    // A command's new baud rate or parity is in effect on this side too.
    virtual void LineChanged(LineSetting) {}
    // Reopening at other line settings failed; the port is closed.
    virtual void ReopenFailed(const QString& /*reason*/) {}
    // The sensor acknowledged a command in full; Baud, Address and Parity have been
    // followed on this side (`applied`), the others give None.
    virtual void CommandCompleted(ConfigKind /*applied*/, uint8_t /*value*/) {}
    // The sensor never acknowledged the command; it has been given up.
    virtual void CommandUnanswered(ConfigKind) {}
    // The device went away; the port is closed.
    virtual void PortLost(const QString& /*reason*/) {}
    // A lost device could be opened again; detection starts afresh.
    virtual void PortBack() {}
};

// One sensor on one serial line: the port and its line settings, the receive machines,
// the transmit gate and reply timeout, the output-mode detection and decision, polling,
// configuration commands with their acknowledgement and repetition, and what happens when
// the device goes away. The window and velmora-cli are front ends over it; it talks to the
// line through a SensorTransport and keeps time through a SessionClock, so its tests run
// in virtual time.
class SensorSession : private TransportSink, private SensorChannel::Listener {
  public:
    SensorSession(SensorTransport& transport, SessionClock& clock, SessionListener& listener);
    ~SensorSession() override;
    SensorSession(const SensorSession&) = delete;
    SensorSession& operator=(const SensorSession&) = delete;

    // Who is talked to and how values are decoded; takes effect at the next frame.
    void SetProtocol(int protocolIndex) { channel_.context.protocolIndex = protocolIndex; }
    void SetModel(int modelIndex) { channel_.context.modelIndex = modelIndex; }
    void SetAddress(uint8_t address) { channel_.context.busAddress = address; }
    void SetUnit(bool unitIsG) { channel_.context.unitIsG = unitIsG; }
    const DecodeContext& context() const { return channel_.context; }

    // The port. Open starts nothing by itself; false with OpenFailure() when it fails.
    [[nodiscard]] bool Open(const QString& devicePath, LineSetting line);
    // Opens the same device at other line settings; false: the port is closed.
    [[nodiscard]] bool Reopen(LineSetting line);
    QString OpenFailure() const { return transport_.OpenFailure(); }
    // Closes the port and stops polling and every timer of the session.
    void Close();
    bool IsOpen() const { return transport_.IsOpen(); }
    const QString& devicePath() const { return devicePath_; }
    LineSetting line() const { return line_; }
    // > 0: a lost device is tried again at this period (velmora-cli record); 0: it stays
    // closed until the front end opens it (the window).
    void SetReopenPeriod(std::chrono::milliseconds period) { reopenPeriod_ = period; }

    // The connection sequence: a frame already under way after kModeDetectDelayMs means
    // Auto-output; otherwise one read request, and the decision kModeDecideDelayMs later
    // (Answer-output polls every kDetectedPollPeriodMs unless told otherwise).
    void StartDetection();
    // The Mode list: Auto-output stops polling, Answer-output alone does not start it.
    void ChooseMode(OutputMode mode);
    OutputMode outputMode() const { return outputMode_; }
    // Takes the mode as given, changing nothing else (a Modbus protocol chosen: its
    // sensors start in Answer-output).
    void AssumeMode(OutputMode mode) { outputMode_ = mode; }
    // Connect: what is outstanding and the pending command are forgotten; Answer-output
    // polls every 100 ms, Auto-output gets one read request.
    void Connect();

    // Polling: a read request (or the pending command) every period, through the gate.
    void StartPolling(std::chrono::milliseconds period);
    void StopPolling();
    bool pollingActive() const { return pollingActive_; }
    std::chrono::milliseconds pollPeriod() const { return pollPeriod_; }
    // The period polling starts with when the decision takes Answer-output.
    void SetDecidedPollPeriod(std::chrono::milliseconds period) { decidedPollPeriod_ = period; }

    // Through the transmit gate to the line: the "Tx: " line, the request marked as
    // outstanding and the reply timeout started. False when the gate holds the frame back,
    // the port is closed or the write failed.
    bool Send(const TxFrame& frame);
    bool SendReadRequest();

    // Configuration commands: each builds its frame, sends it and leaves it pending; it is
    // repeated in place of the read request until acknowledged, for the answer time at
    // most. The acknowledgement is handled after the bytes that carried it.
    void SetSensorBaud(int baudIndex);
    // Above 0 in Answer-output the entry becomes the tool's own polling rate.
    void SetSensorOutputRate(int rateIndex);
    // False (nothing sent) when the text is no address of 0 to 254.
    [[nodiscard]] bool SetSensorAddress(std::string_view text);
    void SetSensorParity(int parityIndex);
    // Tazu_68 only: false with Modbus.
    [[nodiscard]] bool SaveSensorSettings();
    void DropCommand() { config_.Drop(); }
    // The frame of the command begun last (empty when it has none in this protocol).
    const TxFrame& commandFrame() const { return commandFrame_; }
    // Takes over on this side what a command changed on the sensor: a new baud rate or
    // parity reopens the port, a new address is used from now on.
    void FollowCommand(ConfigKind kind, uint8_t value);
    const ConfigCommands& config() const { return config_; }

    // A timer of the session's clock fired.
    void OnTimer(SessionTimer timer);

    // The front end's display ticks: the one-second rate and the spectrum estimate.
    void TickRate() { channel_.TickRate(); }
    void EstimateSpectrum() { channel_.EstimateSpectrum(); }

    SensorChannel& channel() { return channel_; }
    const SensorChannel& channel() const { return channel_; }
    ReceiveLink& link() { return channel_.link(); }
    const ReceiveLink& link() const { return channel_.link(); }
    Measurements& measurements() { return channel_.measurements(); }
    const Measurements& measurements() const { return channel_.measurements(); }
    // Every chunk received, once the receive machines have taken it (velmora-cli keeps
    // the bytes for its messages and wakes its waits).
    void SetReceiveTap(std::function<void(const uint8_t*, size_t)> tap) { tap_ = std::move(tap); }
    // Every frame that went to the line.
    void SetTransmitTap(std::function<void(const TxFrame&)> tap) { transmitTap_ = std::move(tap); }

  private:
    // TransportSink
    void Received(const uint8_t* bytes, size_t count) override;
    void Lost(const QString& reason) override;
    // SensorChannel::Listener
    void FrameCompleted() override;
    void Published() override;
    void Acknowledged() override;

    void OnModeDetect();
    void OnModeDecide();
    void OnPoll();
    void OnCommandAnswer();
    void OnReopen();
    void EnterAutoOutput();
    void EnterAnswerOutput();
    void SendNewCommand();
    void SendPendingCommand();
    void OnAcknowledgements();
    void ResetReceiving();
    void StopTimers();

    SensorTransport& transport_;
    SessionClock& clock_;
    SessionListener& listener_;
    SensorChannel channel_;
    ConfigCommands config_;
    QString devicePath_;
    LineSetting line_;
    OutputMode outputMode_ = OutputMode::Answer;
    bool pollingActive_ = false;
    std::chrono::milliseconds pollPeriod_{kDetectedPollPeriodMs};
    std::chrono::milliseconds decidedPollPeriod_{kDetectedPollPeriodMs};
    std::chrono::milliseconds reopenPeriod_{0};
    TxFrame commandFrame_;
    int acknowledgements_ = 0;  // counted while bytes are fed, handled after them
    std::function<void(const uint8_t*, size_t)> tap_;
    std::function<void(const TxFrame&)> transmitTap_;
};

}  // namespace velmora
