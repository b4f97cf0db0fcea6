#include "sim_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A frame in progress that stops arriving for this long is given up.
constexpr milliseconds kInterFrameGap{100};
// How often the line and the peer are looked at when nothing else wakes the loop.
constexpr milliseconds kPeerCheckPresent{100};
constexpr milliseconds kPeerCheckAbsent{20};
// Frames sent per wake-up at most, and how far behind Auto-output may fall before it
// skips ahead instead of catching up; also how far ahead the line may be booked before
// a sensor's own frames are not sent.
constexpr int kMaxBatch = 64;
constexpr double kMaxLagSeconds = 0.25;
// Auto-output pauses while this much is still waiting for the line.
constexpr size_t kQueueLimit = 64 * 1024;
// A silence begins or ends once its moment has passed, so the loop wakes just after it.
constexpr microseconds kAfterSilenceChange{1};

Clock::duration Seconds(double seconds) {
    return duration_cast<Clock::duration>(duration<double>(seconds));
}

std::vector<BusSensor> MakeSensors(const SimOptions& options, uint64_t seed) {
    std::vector<BusSensor> sensors;
    const bool onBus = options.bus.size() > 1;
    for (size_t i = 0; i < options.bus.size(); ++i) {
        sensors.emplace_back(options.bus[i], seed + i, onBus);
    }
    return sensors;
}

}  // namespace

SimLoop::SimLoop(const SimOptions& options, uint64_t seed, PtyDevice& device, EventLog& log)
    : options_(options),
      device_(device),
      log_(log),
      sensors_(MakeSensors(options, seed)),
      line_(options.timing) {
    // Modbus 03 and 04 sensors read the line alike; Tazu_68 sensors with their own framing.
    for (size_t i = 0; i < sensors_.size(); ++i) {
        const int protocol = sensors_[i].settings().protocolIndex == kTazu68 ? kTazu68 : kModbus03;
        auto framing = std::find_if(framings_.begin(), framings_.end(), [&](const Framing& f) {
            return f.splitter.protocolIndex() == protocol;
        });
        if (framing == framings_.end()) {
            framings_.push_back({RequestSplitter(protocol), {}});
            framing = framings_.end() - 1;
        }
        framing->members.push_back(i);
    }
}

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
        line_.Reset();
        for (Framing& framing : framings_) {
            framing.splitter.Clear();
        }
        device_.DiscardUnread();
        for (BusSensor& sensor : sensors_) {
            sensor.ForgetPeerLine();
        }
    }
}

bool SimLoop::Hears(const Framing& framing) const {
    return std::any_of(framing.members.begin(), framing.members.end(),
                       [this](size_t index) { return sensors_[index].lineMatches(); });
}

void SimLoop::UpdateLine() {
    if (!peerPresent_) {
        return;
    }
    const PeerLine peer = device_.ReadPeerLine();
    std::vector<const BusSensor*> changed;
    for (BusSensor& sensor : sensors_) {
        if (sensor.UpdateLine(peer)) {
            changed.push_back(&sensor);
        }
    }
    // Sensors at one setting share one line in the log; the others are named.
    const bool alike =
        changed.size() == sensors_.size() &&
        std::all_of(sensors_.begin(), sensors_.end(), [this](const BusSensor& sensor) {
            return sensor.settings().line == sensors_.front().settings().line;
        });
    for (const BusSensor* sensor : changed) {
        log_.Line((alike ? std::string() : sensor->Prefix()) + "line " + peer.Describe() +
                  (sensor->lineMatches() ? " match" : " differ"));
        if (alike) {
            break;
        }
    }
    for (Framing& framing : framings_) {
        if (!Hears(framing)) {
            framing.splitter.Clear();
        }
    }
}

void SimLoop::UpdateSilences(Clock::time_point now) {
    const double time = SignalTimeAt(now);
    for (BusSensor& sensor : sensors_) {
        if (const auto note = sensor.UpdateSilence(time)) {
            log_.Line(*note);
        }
    }
}

std::optional<Clock::time_point> SimLoop::NextSilenceChange(Clock::time_point now) const {
    std::optional<double> next;
    const double time = SignalTimeAt(now);
    for (const BusSensor& sensor : sensors_) {
        const auto change = sensor.NextSilenceChange(time);
        if (change && (!next || *change < *next)) {
            next = change;
        }
    }
    if (!next) {
        return std::nullopt;
    }
    return start_ + Seconds(*next) + kAfterSilenceChange;
}

void SimLoop::Send(BusSensor& sensor, const Bytes& frame, bool reply, Clock::time_point at,
                   const LineSetting& line) {
    FaultInjector& faults = sensor.faults();
    const std::string prefix = sensor.Prefix();
    if (faults.DrawDrop()) {
        log_.Frame(prefix + "drop", frame);
        return;
    }
    Bytes sent = frame;
    const bool altered = faults.DrawBadChecksum();
    if (altered) {
        faults.AlterOneByte(sent);
    }
    Bytes onLine;
    if (faults.DrawGarbage()) {
        onLine = faults.Garbage(frame[0]);
        log_.Frame(prefix + "garbage", onLine);
    }
    log_.Frame(prefix + (altered ? "tx-bad-checksum" : "tx"), sent);
    const size_t garbageSize = onLine.size();
    onLine.insert(onLine.end(), sent.begin(), sent.end());
    std::vector<TimedPiece> paced =
        reply ? line_.BookReply(at, onLine, line) : line_.BookFrame(at, onLine, line);
    if (options_.timing.real) {
        txQueue_.Push(std::move(paced));
        return;
    }
    // Characters take no time: the frame goes out at its moment, in the pieces the
    // faults cut it into.
    const Clock::time_point start = paced.front().due;
    if (garbageSize > 0) {
        txQueue_.Push({Piece{Bytes(onLine.begin(), onLine.begin() + garbageSize), {}}}, start);
    }
    txQueue_.Push(faults.Split(sent), start);
}

void SimLoop::HandleFrame(const Framing& framing, const Bytes& frame, Clock::time_point now) {
    const bool bus = sensors_.size() > 1;
    bool addressed = false;
    std::optional<Clock::time_point> requestEnd;
    for (const size_t index : framing.members) {
        BusSensor& sensor = sensors_[index];
        const Addressing addressing = sensor.core().AddressingOf(frame);
        if (addressing == Addressing::Other) {
            continue;
        }
        addressed = true;
        const std::string prefix = sensor.Prefix();
        if (sensor.silent()) {
            log_.Frame(prefix + "ignore silent", frame);
            continue;
        }
        if (!sensor.lineMatches()) {
            log_.Frame(prefix + "ignore line", frame);
            continue;
        }
        // A new baud rate or parity applies after the reply that confirms it.
        const LineSetting heardAt = sensor.settings().line;
        const Response response = sensor.core().Handle(frame, SignalTimeAt(now));
        if (!response.ignoredBecause.empty()) {
            log_.Frame(prefix + "ignore " + response.ignoredBecause, frame);
            continue;
        }
        // On a bus a broadcast concerns every sensor: it is logged once, and none answers.
        const bool broadcast = bus && addressing == Addressing::Broadcast;
        if (!requestEnd || !broadcast) {
            log_.Frame(broadcast ? "rx" : prefix + "rx", frame);
        }
        if (!requestEnd) {
            requestEnd = line_.BookRequest(now, frame.size(), heardAt);
        }
        for (const Bytes& reply : response.frames) {
            if (!broadcast) {
                Send(sensor, reply, true, *requestEnd, heardAt);
            }
        }
        for (const std::string& note : response.notes) {
            log_.Line(prefix + note);
        }
    }
    if (!addressed) {
        log_.Frame("ignore address", frame);
    }
}

void SimLoop::HandlePieces(const Framing& framing, const std::vector<ReceivedPiece>& pieces,
                           Clock::time_point now) {
    for (const ReceivedPiece& piece : pieces) {
        switch (piece.kind) {
            case ReceivedPiece::Kind::Junk:
                log_.Frame("ignore junk", piece.bytes);
                break;
            case ReceivedPiece::Kind::BadChecksum:
                log_.Frame("ignore checksum", piece.bytes);
                break;
            case ReceivedPiece::Kind::Frame:
                HandleFrame(framing, piece.bytes, now);
                break;
        }
    }
    // A new line setting of a sensor counts from the next byte on.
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
        lastInput_ = now;
        bool heard = false;
        for (Framing& framing : framings_) {
            // At another baud rate or parity a sensor hears nothing it can use.
            if (Hears(framing)) {
                heard = true;
                HandlePieces(framing, framing.splitter.Feed(buffer, static_cast<size_t>(count)),
                             now);
            }
        }
        if (!heard) {
            log_.Frame("ignore line", Bytes(buffer, buffer + count));
        }
    }
}

void SimLoop::RunAutoOutput(BusSensor& sensor, Clock::time_point now) {
    BusSensor::AutoSchedule& schedule = sensor.schedule();
    if (sensor.settings().outputRate != schedule.rate) {
        sensor.RestartSchedule(now, SignalTimeAt(now));
    }
    if (schedule.rate <= 0 || *sensor.NextAutoDeadline() > now) {
        return;
    }
    UpdateLine();
    const bool listening = peerPresent_ && sensor.lineMatches() && !sensor.silent();
    const std::string prefix = sensor.Prefix();
    int sent = 0;
    while (*sensor.NextAutoDeadline() <= now && sent < kMaxBatch) {
        // Nobody listening, or the line still busy: the frame is not sent, as a sensor
        // keeps its pace whatever becomes of its output.
        if (listening && txQueue_.QueuedBytes() >= kQueueLimit) {
            ++schedule.overflow;  // the program does not read: the frame is lost
        } else if (listening && line_.busyUntil() - now > Seconds(kMaxLagSeconds)) {
            ++schedule.busy;  // the line is taken for long ahead
        } else if (listening) {
            if (schedule.overflow > 0) {
                log_.Line(prefix + "overflow " + std::to_string(schedule.overflow));
                schedule.overflow = 0;
            }
            if (schedule.busy > 0) {
                log_.Line(prefix + "busy " + std::to_string(schedule.busy));
                schedule.busy = 0;
            }
            const double signalTime =
                schedule.signalStart + static_cast<double>(schedule.index) / schedule.rate;
            Send(sensor, sensor.core().AutoFrame(signalTime), false, *sensor.NextAutoDeadline(),
                 sensor.settings().line);
        }
        ++schedule.index;
        ++sent;
    }
    const double lag = duration<double>(now - *sensor.NextAutoDeadline()).count();
    if (lag > kMaxLagSeconds || (!listening && lag > 0)) {
        // Skip ahead: the next frame is the next one due from now on.
        const long long next =
            static_cast<long long>(
                std::floor(duration<double>(now - schedule.start).count() * schedule.rate)) +
            1;
        if (listening) {
            log_.Line(prefix + "late " + std::to_string(next - schedule.index));
        }
        schedule.index = next;
    }
}

const char* SimLoop::Run(volatile std::sig_atomic_t& stopSignal, const sigset_t& waitMask) {
    start_ = Clock::now();
    const std::optional<Clock::time_point> end =
        options_.duration > 0 ? std::optional(start_ + Seconds(options_.duration)) : std::nullopt;
    for (BusSensor& sensor : sensors_) {
        sensor.RestartSchedule(start_, 0);
    }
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
        UpdateSilences(now);
        if (peerPresent_ && (revents & POLLIN) != 0) {
            ReadInput(now);
        }
        for (Framing& framing : framings_) {
            if (framing.splitter.HasPartial() && now - lastInput_ >= kInterFrameGap) {
                HandlePieces(framing, framing.splitter.Flush(), now);
            }
        }
        for (BusSensor& sensor : sensors_) {
            RunAutoOutput(sensor, now);
        }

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
            for (const BusSensor& sensor : sensors_) {
                if (sensor.lineMatches()) {
                    earliest(sensor.NextAutoDeadline());
                }
            }
            for (const Framing& framing : framings_) {
                if (framing.splitter.HasPartial()) {
                    earliest(lastInput_ + kInterFrameGap);
                }
            }
        }
        earliest(end);
        earliest(NextSilenceChange(now));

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
