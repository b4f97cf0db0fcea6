/*
 * Keeps one simulated sensor's changing state: whether its line setting matches the peer's,
 * whether it is silent, and when its next automatic frame is due. The update methods compare with
 * what they last saw and report only changes, so a caller can call them repeatedly.
 */
#include "bus_sensor.h"

namespace velmora::sim {
namespace {

using std::chrono::duration;
using std::chrono::duration_cast;

FaultOptions Seeded(FaultOptions faults, uint64_t seed) {
    faults.seed = seed;
    return faults;
}

}  // namespace

BusSensor::BusSensor(const SensorSetup& setup, uint64_t seed, bool onBus)
    : core_(setup.settings, SignalModel(setup.signal, setup.drift)),
      faults_(Seeded(setup.faults, seed)),
      silentWindows_(setup.silent),
      onBus_(onBus) {}

std::string BusSensor::Prefix() const {
    return onBus_ ? "[" + std::to_string(settings().address) + "] " : std::string();
}

bool BusSensor::UpdateLine(const PeerLine& peer) {
    const LineSetting& own = settings().line;
    // After ForgetPeerLine the remembered peer setting is empty, so the next call recomputes the
    // match even if nothing else changed.
    if (lastPeerLine_ && *lastPeerLine_ == peer && lastOwnLine_ && *lastOwnLine_ == own) {
        return false;
    }
    lastPeerLine_ = peer;
    lastOwnLine_ = own;
    lineMatches_ = peer.Matches(own);
    return true;
}

std::optional<std::string> BusSensor::UpdateSilence(double time) {
    bool silent = false;
    for (const TimeWindow& window : silentWindows_) {
        silent = silent || window.Contains(time);
    }
    if (silent == silent_) {
        return std::nullopt;
    }
    silent_ = silent;
    return Prefix() + (silent ? "silent" : "back");
}

std::optional<double> BusSensor::NextSilenceChange(double time) const {
    std::optional<double> next;
    for (const TimeWindow& window : silentWindows_) {
        for (const double edge : {window.from, window.to}) {
            // Strictly later, so a caller standing on an edge is given the following one.
            if (edge > time && (!next || edge < *next)) {
                next = edge;
            }
        }
    }
    return next;
}

void BusSensor::RestartSchedule(Clock::time_point now, double signalTime) {
    // The rate is copied, so a changed setting takes effect at the next restart; the overflow and
    // busy counts carry on.
    schedule_.rate = settings().outputRate;
    schedule_.start = now;
    schedule_.signalStart = signalTime;
    schedule_.index = 0;
}

std::optional<Clock::time_point> BusSensor::NextAutoDeadline() const {
    if (schedule_.rate <= 0) {
        return std::nullopt;
    }
    // Counting from the start keeps rounding errors from adding up: at rate 50, index 3 is due 60
    // ms after it.
    return schedule_.start + duration_cast<Clock::duration>(duration<double>(
                                 static_cast<double>(schedule_.index) / schedule_.rate));
}

}  // namespace velmora::sim
