#include "sim_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace velmora::sim {
namespace {

using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A frame in progress that stops arriving for this long is given up.
constexpr milliseconds kInterFrameGap{100};
// How often the line and the peer are looked at when nothing else wakes the loop.
constexpr milliseconds kPeerCheckPresent{100};
constexpr milliseconds kPeerCheckAbsent{20};
// Frames sent per wake-up at most, and how far behind Auto-output may fall before it
// skips ahead instead of catching up.
constexpr int kMaxBatch = 64;
constexpr double kMaxLagSeconds = 0.25;
// Auto-output pauses while this much is still waiting for the line.
constexpr size_t kQueueLimit = 64 * 1024;

Clock::duration Seconds(double seconds) {
    return duration_cast<Clock::duration>(duration<double>(seconds));
}

}  // namespace

SimLoop::SimLoop(const SimOptions& options, PtyDevice& device, EventLog& log)
    : options_(options),
      device_(device),
      log_(log),
      sensor_(options.sensor, SignalModel(options.signal)),
      faults_(options.faults),
      splitter_(options.sensor.protocolIndex) {}

double SimLoop::SignalTimeAt(Clock::time_point now) const {
    return duration<double>(now - start_).count();
}

void SimLoop::UpdatePeer(bool present) {
    if (present == peerPresent_) {
        return;
    }
    peerPresent_ = present;
    log_.Line(present ? "peer open" : "peer closed");
    if (!present) {
        txQueue_.Clear();
        splitter_.Clear();
        device_.DiscardUnread();
        lastPeerLine_.reset();
    }
}

void SimLoop::UpdateLine() {
    if (!peerPresent_) {
        lineMatches_ = false;
        return;
    }
    const PeerLine peer = device_.ReadPeerLine();
    const LineSetting& own = sensor_.settings().line;
    if (lastPeerLine_ && *lastPeerLine_ == peer && lastOwnLine_ && *lastOwnLine_ == own) {
        return;
    }
    lastPeerLine_ = peer;
    lastOwnLine_ = own;
    lineMatches_ = peer.Matches(own);
    log_.Line("line " + peer.Describe() + (lineMatches_ ? " match" : " differ"));
    if (!lineMatches_) {
        splitter_.Clear();
    }
}

void SimLoop::Send(const Bytes& frame) {
    if (faults_.DrawDrop()) {
        log_.Frame("drop", frame);
        return;
    }
    Bytes sent = frame;
    const bool altered = faults_.DrawBadChecksum();
    if (altered) {
        faults_.AlterOneByte(sent);
    }
    if (faults_.DrawGarbage()) {
        Bytes garbage = faults_.Garbage(frame[0]);
        log_.Frame("garbage", garbage);
        txQueue_.Push({Piece{std::move(garbage), {}}});
    }
    log_.Frame(altered ? "tx-bad-checksum" : "tx", sent);
    txQueue_.Push(faults_.Split(sent));
}

void SimLoop::HandlePieces(const std::vector<ReceivedPiece>& pieces, Clock::time_point now) {
    for (const ReceivedPiece& piece : pieces) {
        switch (piece.kind) {
            case ReceivedPiece::Kind::Junk:
                log_.Frame("ignore junk", piece.bytes);
                continue;
            case ReceivedPiece::Kind::BadChecksum:
                log_.Frame("ignore checksum", piece.bytes);
                continue;
            case ReceivedPiece::Kind::Frame:
                break;
        }
        const Response response = sensor_.Handle(piece.bytes, SignalTimeAt(now));
        if (!response.ignoredBecause.empty()) {
            log_.Frame("ignore " + response.ignoredBecause, piece.bytes);
            continue;
        }
        log_.Frame("rx", piece.bytes);
        for (const Bytes& frame : response.frames) {
            Send(frame);
        }
        for (const std::string& note : response.notes) {
            log_.Line(note);
        }
    }
    // A new line setting of the sensor counts from the next byte on.
    UpdateLine();
}

void SimLoop::ReadInput(Clock::time_point now) {
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t count = read(device_.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // EAGAIN, or EIO when the program has closed the device
        }
        const Bytes bytes(buffer, buffer + count);
        lastInput_ = now;
        if (!lineMatches_) {
            // At another baud rate or parity the sensor hears nothing it can use.
            log_.Frame("ignore line", bytes);
            continue;
        }
        HandlePieces(splitter_.Feed(bytes.data(), bytes.size()), now);
    }
}

void SimLoop::RestartAutoSchedule(Clock::time_point now) {
    autoRate_ = sensor_.settings().outputRate;
    autoStart_ = now;
    autoSignalStart_ = SignalTimeAt(now);
    autoIndex_ = 0;
}

std::optional<Clock::time_point> SimLoop::NextAutoDeadline() const {
    if (autoRate_ <= 0) {
        return std::nullopt;
    }
    return autoStart_ + Seconds(static_cast<double>(autoIndex_) / autoRate_);
}

void SimLoop::RunAutoOutput(Clock::time_point now) {
    if (sensor_.settings().outputRate != autoRate_) {
        RestartAutoSchedule(now);
    }
    if (autoRate_ <= 0 || *NextAutoDeadline() > now) {
        return;
    }
    UpdateLine();
    const bool listening = peerPresent_ && lineMatches_;
    int sent = 0;
    while (*NextAutoDeadline() <= now && sent < kMaxBatch) {
        // Nobody listening, or the line still busy: the frame is not sent, as a sensor
        // keeps its pace whatever becomes of its output.
        if (listening && txQueue_.QueuedBytes() >= kQueueLimit) {
            ++overflow_;  // the program does not read: the frame is lost
        } else if (listening) {
            if (overflow_ > 0) {
                log_.Line("overflow " + std::to_string(overflow_));
                overflow_ = 0;
            }
            const double signalTime =
                autoSignalStart_ + static_cast<double>(autoIndex_) / autoRate_;
            Send(sensor_.AutoFrame(signalTime));
        }
        ++autoIndex_;
        ++sent;
    }
    const double lag = duration<double>(now - *NextAutoDeadline()).count();
    if (lag > kMaxLagSeconds || (!listening && lag > 0)) {
        // Skip ahead: the next frame is the next one due from now on.
        const long long next = static_cast<long long>(std::floor(
                                   duration<double>(now - autoStart_).count() * autoRate_)) +
                               1;
        if (listening) {
            log_.Line("late " + std::to_string(next - autoIndex_));
        }
        autoIndex_ = next;
    }
}

const char* SimLoop::Run(volatile std::sig_atomic_t& stopSignal, const sigset_t& waitMask) {
    start_ = Clock::now();
    const std::optional<Clock::time_point> end =
        options_.duration > 0 ? std::optional(start_ + Seconds(options_.duration)) : std::nullopt;
    RestartAutoSchedule(start_);
    UpdatePeer(device_.PeerPresent());
    UpdateLine();
    bool wantWrite = false;
    short revents = 0;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (stopSignal != 0) {
            return "signal";
        }
        if (end && now >= *end) {
            return "duration";
        }
        if (peerPresent_) {
            if ((revents & POLLHUP) != 0) {
                UpdatePeer(false);
            }
        } else if (now >= nextCheck_) {
            UpdatePeer(device_.PeerPresent());
        }
        if (now >= nextCheck_ || revents != 0) {
            UpdateLine();
            nextCheck_ = now + (peerPresent_ ? kPeerCheckPresent : kPeerCheckAbsent);
        }
        if (peerPresent_ && (revents & POLLIN) != 0) {
            ReadInput(now);
        }
        if (splitter_.HasPartial() && now - lastInput_ >= kInterFrameGap) {
            HandlePieces(splitter_.Flush(), now);
        }
        RunAutoOutput(now);

        std::optional<Clock::time_point> wake = nextCheck_;
        auto earliest = [&wake](std::optional<Clock::time_point> other) {
            if (other && (!wake || *other < *wake)) {
                wake = other;
            }
        };
        // The log tells of a frame before the frame is on the line.
        log_.Flush();
        if (peerPresent_) {
            earliest(txQueue_.Write(device_.fd(), now, wantWrite));
            if (lineMatches_) {
                earliest(NextAutoDeadline());
            }
            if (splitter_.HasPartial()) {
                earliest(lastInput_ + kInterFrameGap);
            }
        }
        earliest(end);

        pollfd entry{peerPresent_ ? device_.fd() : -1,
                     static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
        const nanoseconds wait =
            std::max(nanoseconds{0}, duration_cast<nanoseconds>(*wake - Clock::now()));
        const timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                               static_cast<long>(wait.count() % 1000000000)};
        const int ready = ppoll(&entry, 1, &timeout, &waitMask);
        revents = ready > 0 ? entry.revents : 0;
    }
}

}  // namespace velmora::sim
