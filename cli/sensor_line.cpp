#include "sensor_line.h"

#include <QEventLoop>

#include "protocol/polling.h"
#include "serial/transmit_gate.h"

namespace velmora {
namespace {

// Enough for a second of the fastest sensor; older bytes are dropped beyond it.
constexpr size_t kReceivedLimit = 256 * 1024;

}  // namespace

SensorLine::SensorLine()
    : measurements_(std::make_unique<Measurements>()),
      machines_(link_, measurements_->Target(), *this) {
    replyTimer_.setSingleShot(true);
    replyTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&replyTimer_, &QTimer::timeout, &port_, [this] {
        link_.receiveState = ReceiveState::TimedOut;
        Wake();
    });
    QObject::connect(&port_, &CSerialPort::chunkReceived, &port_,
                     [this](const QByteArray& bytes) { OnChunk(bytes); });
    QObject::connect(&port_, &CSerialPort::portLost, &port_,
                     [this](const QString&, const QString& reason) { OnLost(reason); });
}

SensorLine::~SensorLine() = default;

bool SensorLine::Open(const std::string& devicePath, LineSetting line) {
    devicePath_ = devicePath;
    line_ = line;
    replyTimer_.stop();
    link_.receiveState = ReceiveState::Idle;
    link_.rxCount = 0;
    received_.clear();
    lost_ = false;
    lostReason_.clear();
    return port_.OpenPort(QString::fromStdString(devicePath), line.baud, line.parity);
}

void SensorLine::Close() {
    replyTimer_.stop();
    port_.ShutdownPort();
}

bool SensorLine::Send(const TxFrame& frame) {
    if (!port_.IsOpen() || !PassTransmitGate(link_, pollingActive, frame.data(), frame.size())) {
        return false;
    }
    port_.WritePort(frame.data(), static_cast<int>(frame.size()));
    link_.trafficLog.Take();  // nobody shows the log; it must not grow
    replyTimer_.start(kReplyTimeoutMs);
    return true;
}

bool SensorLine::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done() || lost_) {
        return done();
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    waker_ = [&] {
        if (lost_ || done()) {
            loop.quit();
        }
    };
    deadline.start(timeout);
    loop.exec();
    waker_ = nullptr;
    return done();
}

void SensorLine::Pause(std::chrono::milliseconds time) {
    WaitUntil([] { return false; }, time);
}

void SensorLine::Drain(std::chrono::milliseconds quiet, std::chrono::milliseconds longest) {
    const auto end = std::chrono::steady_clock::now() + longest;
    long before = -1;
    while (chunks_ != before && IsOpen() && std::chrono::steady_clock::now() < end) {
        before = chunks_;
        Pause(quiet);
    }
}

void SensorLine::Wake() {
    if (waker_) {
        waker_();
    }
}

void SensorLine::OnChunk(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto count = static_cast<size_t>(bytes.size());
    ++chunks_;
    if (keepReceived) {
        if (received_.size() + count > kReceivedLimit) {
            received_.erase(received_.begin(),
                            received_.begin() + static_cast<long>(received_.size() / 2));
        }
        received_.insert(received_.end(), data, data + count);
    }
    machines_.Feed(data, count, context);
    link_.trafficLog.Take();
    Wake();
}

void SensorLine::OnLost(const QString& reason) {
    replyTimer_.stop();
    lost_ = true;
    lostReason_ = reason.toStdString();
    if (onLost) {
        onLost();
    }
    Wake();
}

void SensorLine::StopReplyTimer() {
    replyTimer_.stop();
}

void SensorLine::PublishMeasurement() {
    measurements_->PublishMeasurement();
    ++published_;
    if (onPublish) {
        onPublish();
    }
}

void SensorLine::ConfigAcknowledged() {
    ++acknowledgements_;
}

std::chrono::microseconds LineTime(size_t count, LineSetting line) {
    const long long bitsPerByte = line.parity == 'N' ? 10 : 11;
    const long long baud = line.baud > 0 ? line.baud : 9600;
    return std::chrono::microseconds(static_cast<long long>(count) * bitsPerByte * 1000000 / baud);
}

std::string LineText(LineSetting line) {
    return std::to_string(line.baud) + " " + line.parity;
}

}  // namespace velmora
