/*
 * Lets step-by-step commands use an event-driven sensor session. Bytes, timers and port loss reach
 * this class as callbacks, which update its counters, buffer and lost flag and then wake a running
 * wait to test its condition again. WaitUntil is the base of the other waits: Pause is a wait that
 * is never satisfied, and Drain repeats pauses until one passes without data. Session events are
 * also forwarded to an optional listener.
 */
#include "sensor_line.h"

#include <QEventLoop>

namespace velmora {
namespace {

// Enough for a second of the fastest sensor; older bytes are dropped beyond it.
constexpr size_t kReceivedLimit = 256 * 1024;

}  // namespace

SensorLine::SensorLine() {
    clock_.SetHandler([this](SessionTimer timer) {
        session_.OnTimer(timer);
        // The session may have changed state on the timer without any byte arriving, so a waiting
        // condition has to be tested here as well.
        Wake();
    });
    session_.SetReceiveTap(
        [this](const uint8_t* bytes, size_t count) { OnReceived(bytes, count); });
}

SensorLine::~SensorLine() {
    session_.Close();
}

bool SensorLine::Open(const std::string& devicePath, LineSetting line) {
    // Only the buffer and the loss state start afresh. The counters run on across reopening, so
    // callers should compare them with an earlier reading.
    devicePath_ = devicePath;
    received_.clear();
    lost_ = false;
    lostReason_.clear();
    return session_.Open(QString::fromStdString(devicePath), line);
}

bool SensorLine::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // A QTimer never fires for a negative time: a wait already over must not wait forever.
    if (done() || lost_ || timeout.count() <= 0) {
        return done();
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // This captures locals by reference, so it must be cleared before the function returns. There
    // is one waker_ for the object: a wait started inside another would replace it and then clear
    // it, so waits must not be nested.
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
    // Starting from -1 guarantees at least one pause on an open port. The end time is tested only
    // between pauses: with quiet 50 ms and longest 200 ms, a pause begun at 190 ms still runs to
    // about 240 ms.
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

void SensorLine::OnReceived(const uint8_t* bytes, size_t count) {
    // Counted even when the bytes are not kept, since Drain relies on it to see traffic.
    ++chunks_;
    if (keepReceived) {
        if (received_.size() + count > kReceivedLimit) {
            // Dropping half at once keeps this costly shift rare. With 262,100 bytes held, 100
            // more would pass the limit of 262,144, so the oldest 131,050 go first.
            received_.erase(received_.begin(),
                            received_.begin() + static_cast<long>(received_.size() / 2));
        }
        received_.insert(received_.end(), bytes, bytes + count);
    }
    Wake();
}

void SensorLine::ModeShown(OutputMode mode) {
    if (listener_ != nullptr) {
        listener_->ModeShown(mode);
    }
}

void SensorLine::SensorFound() {
    if (listener_ != nullptr) {
        listener_->SensorFound();
    }
}

void SensorLine::NoReply() {
    if (listener_ != nullptr) {
        listener_->NoReply();
    }
}

void SensorLine::Published() {
    ++published_;
    if (listener_ != nullptr) {
        listener_->Published();
    }
}

void SensorLine::RequestTimedOut() {
    if (listener_ != nullptr) {
        listener_->RequestTimedOut();
    }
}

void SensorLine::LineChanged(LineSetting line) {
    if (listener_ != nullptr) {
        listener_->LineChanged(line);
    }
}

void SensorLine::ReopenFailed(const QString& reason) {
    if (listener_ != nullptr) {
        listener_->ReopenFailed(reason);
    }
}

void SensorLine::CommandCompleted(ConfigKind applied, uint8_t value) {
    ++commandsCompleted_;
    if (listener_ != nullptr) {
        listener_->CommandCompleted(applied, value);
    }
}

void SensorLine::CommandUnanswered(ConfigKind kind) {
    ++commandsUnanswered_;
    if (listener_ != nullptr) {
        listener_->CommandUnanswered(kind);
    }
}

void SensorLine::PortLost(const QString& reason) {
    // The flag and reason are set before the listener is told, so it can already read them, and
    // the wake at the end makes a running wait return early.
    lost_ = true;
    lostReason_ = reason.toStdString();
    if (listener_ != nullptr) {
        listener_->PortLost(reason);
    }
    Wake();
}

void SensorLine::PortBack() {
    lost_ = false;
    lostReason_.clear();
    if (listener_ != nullptr) {
        listener_->PortBack();
    }
}

}  // namespace velmora
