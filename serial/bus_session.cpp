#include "bus_session.h"

#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "protocol/tx_frame.h"

namespace velmora {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The longest measurement reply of any layout (a Modbus byte count of 56, a Tazu_68
// length of 60, with their framing).
constexpr size_t kLongestReply = 61;

milliseconds CeilMs(microseconds time) {
    return std::chrono::ceil<milliseconds>(time);
}

}  // namespace

std::chrono::microseconds FrameGap(LineSetting line) {
    const long long bitsPerByte = line.parity == 'N' ? 10 : 11;
    const long long baud = line.baud > 0 ? line.baud : 9600;
    return microseconds(35 * bitsPerByte * 1000000 / (10 * baud));
}

BusSession::BusSession(SensorTransport& transport, SessionClock& clock, BusListener& listener)
    : transport_(transport), clock_(clock), listener_(listener) {
    transport_.SetSink(this);
}

BusSession::~BusSession() {
    transport_.SetSink(nullptr);
}

size_t BusSession::AddSensor(uint8_t address, int modelIndex) {
    auto sensor = std::make_unique<Sensor>();
    sensor->bus = this;
    sensor->index = sensors_.size();
    sensor->channel = std::make_unique<SensorChannel>(*sensor);
    sensor->channel->context.busAddress = address;
    sensor->channel->context.modelIndex = modelIndex;
    sensor->channel->context.protocolIndex = protocolIndex_;
    sensor->channel->context.unitIsG = unitIsG_;
    sensors_.push_back(std::move(sensor));
    return sensors_.size() - 1;
}

void BusSession::SetProtocol(int protocolIndex) {
    protocolIndex_ = protocolIndex;
    for (auto& sensor : sensors_) {
        sensor->channel->context.protocolIndex = protocolIndex;
    }
}

void BusSession::SetUnit(bool unitIsG) {
    unitIsG_ = unitIsG;
    for (auto& sensor : sensors_) {
        sensor->channel->context.unitIsG = unitIsG;
    }
}

bool BusSession::Open(const QString& devicePath, LineSetting line) {
    devicePath_ = devicePath;
    line_ = line;
    return transport_.Open(devicePath, line);
}

void BusSession::Close() {
    polling_ = false;
    StopTimers();
    transport_.Close();
}

void BusSession::StopTimers() {
    for (SessionTimer timer :
         {SessionTimer::ReplyTimeout, SessionTimer::Poll, SessionTimer::Reopen}) {
        clock_.Stop(timer);
    }
    asked_ = kNobody;
}

void BusSession::Start() {
    polling_ = true;
    if (asked_ == kNobody && !clock_.IsActive(SessionTimer::Poll)) {
        AskNext();
    }
}

void BusSession::Stop() {
    polling_ = false;
    clock_.Stop(SessionTimer::Poll);
}

milliseconds BusSession::ReplyWait(size_t) const {
    return CeilMs(LineTime(TxFrame::kCapacity + kLongestReply, line_)) + kReplyAllowance;
}

// The next sensor in turn that is worth asking now: one that answers, or a silent one
// whose retry is due. When none is, the poll waits for the earliest retry.
void BusSession::AskNext() {
    if (!polling_ || !transport_.IsOpen() || sensors_.empty()) {
        return;
    }
    const SessionClock::TimePoint now = clock_.Now();
    SessionClock::TimePoint earliestRetry = SessionClock::TimePoint::max();
    const size_t count = sensors_.size();
    const size_t start = last_ == kNobody ? count - 1 : last_;
    for (size_t step = 1; step <= count; ++step) {
        const size_t index = (start + step) % count;
        Sensor& sensor = *sensors_[index];
        if (sensor.silent && now < sensor.retryAt) {
            earliestRetry = std::min(earliestRetry, sensor.retryAt);
            continue;
        }
        const DecodeContext& context = sensor.channel->context;
        TxFrame request;
        BuildReadRequest(context.protocolIndex, context.modelIndex, context.busAddress, request);
        ReceiveLink& link = sensor.channel->link();
        link.receiveState = ReceiveState::Idle;
        link.rxCount = 0;
        asked_ = index;
        last_ = index;
        if (!transport_.Write(request.data(), request.size())) {
            asked_ = kNobody;
            return;  // a lost device is reported by the transport
        }
        link.trafficLog.LogTransmit(request.data(), request.size());
        link.receiveState = ReceiveState::RequestSent;
        clock_.Start(SessionTimer::ReplyTimeout, ReplyWait(index));
        return;
    }
    const auto wait = std::chrono::ceil<milliseconds>(earliestRetry - now);
    clock_.Start(SessionTimer::Poll, std::max(wait, milliseconds(1)));
}

// A transaction is over: the next request follows once the line has been quiet for a
// frame gap.
void BusSession::EndTransaction() {
    asked_ = kNobody;
    ++transactions_;
    if (polling_) {
        // Below a millisecond (above 19200 baud) the PC's own delay in seeing the reply's
        // last byte is the gap already: the next request goes at the next turn of the loop.
        const microseconds gap = FrameGap(line_);
        clock_.Start(SessionTimer::Poll,
                     gap < milliseconds(1) ? milliseconds(0) : CeilMs(gap));
    }
}

void BusSession::OnFrameCompleted(size_t index) {
    if (index != asked_) {
        return;
    }
    clock_.Stop(SessionTimer::ReplyTimeout);
    Sensor& sensor = *sensors_[index];
    sensor.timeoutsInARow = 0;
    if (sensor.silent) {
        sensor.silent = false;
        listener_.SensorBack(index);
    }
    EndTransaction();
}

void BusSession::OnReplyTimeout() {
    if (asked_ == kNobody) {
        return;
    }
    const size_t index = asked_;
    Sensor& sensor = *sensors_[index];
    sensor.channel->link().receiveState = ReceiveState::TimedOut;
    ++sensor.timeoutsInARow;
    if (sensor.silent || sensor.timeoutsInARow >= kSilentAfter) {
        sensor.retryAt = clock_.Now() + kSilentRetry;
        if (!sensor.silent) {
            sensor.silent = true;
            listener_.SensorSilent(index);
        }
    }
    EndTransaction();
}

void BusSession::OnTimer(SessionTimer timer) {
    switch (timer) {
        case SessionTimer::ReplyTimeout:
            OnReplyTimeout();
            break;
        case SessionTimer::Poll:
            clock_.Stop(SessionTimer::Poll);  // one request at a time, not a period
            AskNext();
            break;
        case SessionTimer::Reopen:
            if (!transport_.Open(devicePath_, line_)) {
                clock_.Start(SessionTimer::Reopen, reopenPeriod_);
                return;
            }
            listener_.PortBack();
            if (polling_) {
                AskNext();
            }
            break;
        default:
            break;
    }
}

void BusSession::TickRate() {
    for (auto& sensor : sensors_) {
        sensor->channel->TickRate();
    }
}

void BusSession::EstimateSpectrum() {
    for (auto& sensor : sensors_) {
        sensor->channel->EstimateSpectrum();
    }
}

// Bytes belong to the sensor that was asked; with nobody asked they are a late reply and
// go to the one asked last, whose receive machine sorts them out.
void BusSession::Received(const uint8_t* bytes, size_t count) {
    const size_t index = asked_ != kNobody ? asked_ : last_;
    if (index != kNobody) {
        sensors_[index]->channel->Feed(bytes, count);
    }
}

void BusSession::Lost(const QString& reason) {
    StopTimers();
    listener_.PortLost(reason);
    if (reopenPeriod_.count() > 0 && !transport_.IsOpen()) {
        clock_.Start(SessionTimer::Reopen, reopenPeriod_);
    }
}

}  // namespace velmora
