/*
 * Runs one sensor connection as a state machine driven by front-end calls, by the transport's
 * bytes and loss reports, and by timers that arrive in OnTimer. Detection settles the output mode,
 * polling sends a pending command or a read request, and Send is the one way to the line. Received
 * bytes go to the channel, whose callbacks stop the reply timeout and count acknowledgements,
 * which a zero-delay timer handles afterwards. The link's receiveState is shared by detection, the
 * transmit gate and the timeout, so the order in which it is set matters.
 */
#include "sensor_session.h"

#include "protocol/polling.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "serial/transmit_gate.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kConnectPollPeriod{100};

// StopTimers walks this list, so a new timer has to be added here too; the assertion below
// compares the counts.
constexpr SessionTimer kAllTimers[] = {SessionTimer::ModeDetect,     SessionTimer::ModeDecide,
                                       SessionTimer::ReplyTimeout,   SessionTimer::CommandAnswer,
                                       SessionTimer::Poll,           SessionTimer::Reopen,
                                       SessionTimer::Acknowledgement};
static_assert(std::size(kAllTimers) == kSessionTimerCount);

// The baud list index of a value the sensor was sent: Tazu_68 takes the index, Modbus
// the index plus 159.
int BaudIndexOfValue(int protocolIndex, uint8_t value) {
    // With Modbus, ModbusBaudValue(0) + 3 gives index 3, while a value below ModbusBaudValue(0)
    // gives a negative index, which FollowCommand rejects.
    return protocolIndex == kTazu68 ? value : value - ModbusBaudValue(0);
}

// The parity letter of the code a Modbus sensor was sent.
char ParityOfValue(uint8_t value) {
    for (int index = 0; index < static_cast<int>(std::size(kParityLetters)); ++index) {
        if (ModbusParityValue(index) == value) {
            return kParityLetters[index];
        }
    }
    // 0 marks an unknown code; FollowCommand then leaves the line as it is.
    return 0;
}

}  // namespace

// config_ reads the time from the same clock that runs the timers, so both agree on when an answer
// is due. The transport and the clock must outlive the session, because its destructor still uses
// them.
SensorSession::SensorSession(SensorTransport& transport, SessionClock& clock,
                             SessionListener& listener)
    : transport_(transport), clock_(clock), listener_(listener), channel_(*this), config_([&clock] {
          return clock.Now();
      }) {
    transport_.SetSink(this);
}

SensorSession::~SensorSession() {
    // Detached first, so that the transport has no sink left pointing to an object under
    // destruction.
    transport_.SetSink(nullptr);
    StopTimers();
}

bool SensorSession::Open(const QString& devicePath, LineSetting line) {
    devicePath_ = devicePath;
    line_ = line;
    ResetReceiving();
    return transport_.Open(devicePath, line);
}

bool SensorSession::Reopen(LineSetting line) {
    line_ = line;
    ResetReceiving();
    if (transport_.Open(devicePath_, line)) {
        return true;
    }
    // Taken before Close, so the reason reported is that of the failed opening. The listener is
    // told last and finds the port closed and the session at rest.
    const QString reason = transport_.OpenFailure();
    Close();
    listener_.ReopenFailed(reason);
    return false;
}

void SensorSession::Close() {
    transport_.Close();
    // This includes the Reopen timer, so a port closed on purpose is not opened again by an
    // earlier loss.
    StopTimers();
    pollingActive_ = false;
    // A command can no longer be answered; it must not be repeated on a later connection.
    config_.Drop();
}

// Half a frame from before is no start for the next; nothing is outstanding on a fresh
// line.
void SensorSession::ResetReceiving() {
    link().receiveState = ReceiveState::Idle;
    link().rxCount = 0;
}

void SensorSession::StopTimers() {
    for (SessionTimer timer : kAllTimers) {
        clock_.Stop(timer);
    }
    // A count left over without its timer would be handled after the next bytes received and
    // credited to a later command.
    acknowledgements_ = 0;
}

void SensorSession::StartDetection() {
    // Cleared so that the state OnModeDetect finds comes from what happened during the delay, not
    // from earlier traffic.
    link().receiveState = ReceiveState::Idle;
    channel_.rateMeter().averageRate = false;
    clock_.Start(SessionTimer::ModeDetect, milliseconds(kModeDetectDelayMs));
}

void SensorSession::OnModeDetect() {
    // Polling that was started while the delay ran has already settled the mode, so detection
    // gives way.
    if (pollingActive_) {
        return;
    }
    if (SensorSendsByItself(link().receiveState)) {
        EnterAutoOutput();
        return;
    }
    // Answer-output is assumed for the probe; OnModeDecide can still switch to Auto-output.
    EnterAnswerOutput();
    SendReadRequest();
    clock_.Start(SessionTimer::ModeDecide, milliseconds(kModeDecideDelayMs));
}

void SensorSession::OnModeDecide() {
    // The probe is judged by the receive state and the frames counted so far. Without a reply the
    // session keeps the assumed Answer-output and starts no polling.
    const ModeDecision decision = DecideOutputMode(link().receiveState, link().frameCount);
    if (decision == ModeDecision::NoReply) {
        listener_.NoReply();
        return;
    }
    listener_.SensorFound();
    if (decision == ModeDecision::AutoOutput) {
        EnterAutoOutput();
        return;
    }
    EnterAnswerOutput();
    StartPolling(decidedPollPeriod_);
}

void SensorSession::EnterAutoOutput() {
    channel_.rateMeter().averageRate = true;
    outputMode_ = OutputMode::Auto;
    listener_.ModeShown(outputMode_);
}

void SensorSession::EnterAnswerOutput() {
    channel_.rateMeter().averageRate = false;
    outputMode_ = OutputMode::Answer;
    listener_.ModeShown(outputMode_);
}

void SensorSession::ChooseMode(OutputMode mode) {
    link().receiveState = ReceiveState::Idle;
    // A command begun under the former mode is not carried into the new one.
    config_.Drop();
    if (mode == OutputMode::Auto) {
        StopPolling();
        EnterAutoOutput();
    } else {
        EnterAnswerOutput();
    }
}

void SensorSession::Connect() {
    link().receiveState = ReceiveState::Idle;
    config_.Drop();
    if (outputMode_ == OutputMode::Answer) {
        StartPolling(kConnectPollPeriod);
    } else {
        SendReadRequest();
    }
}

// Also used to change the period while polling runs. The first request goes out when the timer
// first fires, not at once.
void SensorSession::StartPolling(milliseconds period) {
    pollPeriod_ = period;
    pollingActive_ = true;
    clock_.Start(SessionTimer::Poll, period);
}

void SensorSession::StopPolling() {
    clock_.Stop(SessionTimer::Poll);
    pollingActive_ = false;
}

// One poll cycle: the pending command while it is worth repeating, else the read request.
void SensorSession::OnPoll() {
    if (!pollingActive_) {
        return;
    }
    TxFrame frame;
    const DecodeContext& c = context();
    const bool pendingCommand =
        BuildPollFrame(config_, c.protocolIndex, c.modelIndex, c.busAddress, frame);
    // FrameSent is told only about a command that really went out; a read request, or a frame held
    // back by the gate, does not count as a sending.
    if (frame.length > 0 && Send(frame) && pendingCommand) {
        config_.FrameSent();
    }
}

bool SensorSession::Send(const TxFrame& frame) {
    if (!transport_.IsOpen() || frame.length == 0 ||
        !TransmitAllowed(pollingActive_, link().receiveState)) {
        return false;
    }
    if (!transport_.Write(frame.data(), frame.size())) {
        return false;  // a lost device is reported by the transport
    }
    // Logging, state and timeout follow a successful write only, so a failed one leaves no request
    // outstanding and no timeout running.
    link().trafficLog.LogTransmit(frame.data(), frame.size());
    link().receiveState = ReceiveState::RequestSent;
    clock_.Start(SessionTimer::ReplyTimeout, milliseconds(kReplyTimeoutMs));
    if (transmitTap_) {
        transmitTap_(frame);
    }
    return true;
}

bool SensorSession::SendReadRequest() {
    TxFrame frame;
    const DecodeContext& c = context();
    BuildReadRequest(c.protocolIndex, c.modelIndex, c.busAddress, frame);
    return Send(frame);
}

// A button began a command: the sensor's answer time runs from now.
void SensorSession::SendNewCommand() {
    // The timer starts even when the gate holds the first frame back: the command stays pending,
    // and while polling runs OnPoll can still send it within that time.
    clock_.Start(SessionTimer::CommandAnswer, ConfigCommands::kAnswerTime);
    if (Send(commandFrame_)) {
        config_.FrameSent();
    }
}

void SensorSession::SendPendingCommand() {
    // The frame is built anew from the current protocol and address, and nothing is sent when
    // config_ has no frame to give.
    if (config_.PendingFrame(context().protocolIndex, context().busAddress, commandFrame_) &&
        Send(commandFrame_)) {
        config_.FrameSent();
    }
}

void SensorSession::SetSensorBaud(int baudIndex) {
    config_.SetBaud(context().protocolIndex, baudIndex, context().busAddress, commandFrame_);
    SendNewCommand();
}

void SensorSession::SetSensorOutputRate(int rateIndex) {
    // SetOutputRate takes the mode as a number, Answer 0 and Auto 1, so the values of OutputMode
    // must stay in step with it.
    const int mode = static_cast<int>(outputMode_);
    // The plan's parts are independent and carried out in this order: send, enter Auto-output,
    // start polling. A plan with only pollPeriodMs 50 sends no command and just polls every 50 ms.
    const ConfigCommands::OutputRatePlan plan = config_.SetOutputRate(
        context().protocolIndex, rateIndex, mode, context().busAddress, commandFrame_);
    if (plan.sendToSensor) {
        // Polling stops first: the command is not refused by the gate for a poll reply
        // still outstanding, and the sensor's own output follows.
        StopPolling();
        SendNewCommand();
    }
    if (plan.enterAutoOutput) {
        EnterAutoOutput();
    }
    if (plan.pollPeriodMs > 0) {
        // Answer-output: the rate is the tool's own polling rate.
        StartPolling(milliseconds(plan.pollPeriodMs));
    }
}

bool SensorSession::SetSensorAddress(std::string_view text) {
    if (!config_.SetAddress(context().protocolIndex, text, context().busAddress, commandFrame_)) {
        return false;
    }
    SendNewCommand();
    return true;
}

void SensorSession::SetSensorParity(int parityIndex) {
    config_.SetParity(context().protocolIndex, parityIndex, context().busAddress, commandFrame_);
    SendNewCommand();
}

bool SensorSession::SaveSensorSettings() {
    if (!config_.Save(context().protocolIndex, context().busAddress, commandFrame_)) {
        return false;
    }
    SendNewCommand();
    return true;
}

// With Modbus the first echo asks for the same write once more; the last acknowledgement
// completes the command and the tool follows it.
void SensorSession::OnAcknowledgements() {
    while (acknowledgements_ > 0) {
        // Counted down before the work: a failed reopening below goes through Close, which sets
        // the count to 0 and so ends the loop. Subtracting afterwards would leave -1 and swallow
        // the next acknowledgement.
        --acknowledgements_;
        const ConfigCommands::Acknowledgement ack = config_.Acknowledged();
        if (!ack.complete) {
            if (ack.sendAgain) {
                SendPendingCommand();
            }
            continue;
        }
        clock_.Stop(SessionTimer::CommandAnswer);
        // This side changes over before the listener hears of it, so anything the listener sends
        // already uses the new address or line setting.
        FollowCommand(ack.applied, ack.value);
        listener_.CommandCompleted(ack.applied, ack.value);
    }
}

void SensorSession::FollowCommand(ConfigKind kind, uint8_t value) {
    // Starts from the current setting, so that a new baud rate keeps the parity and a new parity
    // keeps the baud rate.
    LineSetting next = line_;
    switch (kind) {
        case ConfigKind::Address:
            SetAddress(value);
            return;
        case ConfigKind::Baud: {
            const int index = BaudIndexOfValue(context().protocolIndex, value);
            if (index < 0 || index >= static_cast<int>(std::size(kBaudRates))) {
                return;
            }
            next.baud = kBaudRates[index];
            break;
        }
        case ConfigKind::Parity:
            next.parity = ParityOfValue(value);
            if (next.parity == 0) {
                return;
            }
            break;
        default:
            return;
    }
    // LineChanged is sent only after a real reopening. A failed one has been reported by Reopen
    // itself, which has also stored the new setting in line_.
    if (IsOpen() && Reopen(next)) {
        listener_.LineChanged(next);
    } else if (!IsOpen()) {
        line_ = next;  // the next Open is at the sensor's new setting
    }
}

void SensorSession::OnCommandAnswer() {
    // If the timer fires slightly before config_ counts the time as over, it is started again for
    // the remainder only; otherwise the command would stay pending with nothing left to give it
    // up.
    const ConfigKind unanswered = config_.GiveUpUnanswered();
    if (unanswered != ConfigKind::None) {
        listener_.CommandUnanswered(unanswered);
    } else if (const milliseconds left = config_.AnswerTimeLeft(); left.count() > 0) {
        clock_.Start(SessionTimer::CommandAnswer, left);  // the timer came early
    }
}

void SensorSession::OnReopen() {
    ResetReceiving();
    if (!transport_.Open(devicePath_, line_)) {
        // The Reopen timer fires once, so each failed attempt starts it again. This goes on until
        // the device opens or StopTimers ends it.
        clock_.Start(SessionTimer::Reopen, reopenPeriod_);
        return;
    }
    listener_.PortBack();
    StartDetection();
}

void SensorSession::OnTimer(SessionTimer timer) {
    switch (timer) {
        case SessionTimer::ModeDetect:
            OnModeDetect();
            break;
        case SessionTimer::ModeDecide:
            OnModeDecide();
            break;
        case SessionTimer::ReplyTimeout:
            // Set before the listener is called, so a request sent from RequestTimedOut meets the
            // gate in the new state.
            link().receiveState = ReceiveState::TimedOut;
            listener_.RequestTimedOut();
            break;
        case SessionTimer::CommandAnswer:
            OnCommandAnswer();
            break;
        case SessionTimer::Poll:
            OnPoll();
            break;
        case SessionTimer::Reopen:
            OnReopen();
            break;
        case SessionTimer::Acknowledgement:
            OnAcknowledgements();
            break;
    }
}

void SensorSession::Received(const uint8_t* bytes, size_t count) {
    channel_.Feed(bytes, count);
    // Following an acknowledgement can reopen the port, which must not happen while the channel is
    // still working through the bytes. A delay of 0 moves it to a later timer event, and the check
    // leaves a timer already waiting alone.
    if (acknowledgements_ > 0 && !clock_.IsActive(SessionTimer::Acknowledgement)) {
        clock_.Start(SessionTimer::Acknowledgement, milliseconds(0));
    }
    if (tap_) {
        tap_(bytes, count);
    }
}

void SensorSession::Lost(const QString& reason) {
    // Must come before the Reopen timer is started below, since it would stop that one too.
    StopTimers();
    pollingActive_ = false;
    listener_.PortLost(reason);
    // Asked after PortLost, because the listener may have opened the port again itself.
    if (reopenPeriod_.count() > 0 && !transport_.IsOpen()) {
        clock_.Start(SessionTimer::Reopen, reopenPeriod_);
    }
}

void SensorSession::FrameCompleted() {
    // Otherwise a request already answered would still be marked as timed out.
    clock_.Stop(SessionTimer::ReplyTimeout);
}

void SensorSession::Published() {
    listener_.Published();
}

void SensorSession::Acknowledged() {
    // Runs while the channel is being fed, so it only counts; Received starts the timer that does
    // the work.
    ++acknowledgements_;
}

}  // namespace velmora
