#pragma once

#include <csignal>
#include <optional>

#include "event_log.h"
#include "fault_injector.h"
#include "pty_device.h"
#include "request_splitter.h"
#include "sensor_state.h"
#include "sim_options.h"
#include "tx_queue.h"

namespace velmora::sim {

// The simulator's one thread: waits on the device and the next deadline with ppoll,
// answers requests, sends by itself in Auto-output, and stops on a signal or when the
// duration has passed.
class SimLoop {
  public:
    SimLoop(const SimOptions& options, PtyDevice& device, EventLog& log);

    // Runs until `stopSignal` becomes non-zero (set by the signal handler; the signals
    // are blocked outside the wait) or the duration ends. Returns what ended it.
    const char* Run(volatile std::sig_atomic_t& stopSignal, const sigset_t& waitMask);

  private:
    double SignalTimeAt(Clock::time_point now) const;
    void UpdatePeer(bool present);
    void UpdateLine();
    void ReadInput(Clock::time_point now);
    void HandlePieces(const std::vector<ReceivedPiece>& pieces, Clock::time_point now);
    void Send(const Bytes& frame);
    void RunAutoOutput(Clock::time_point now);
    void RestartAutoSchedule(Clock::time_point now);
    std::optional<Clock::time_point> NextAutoDeadline() const;

    const SimOptions& options_;
    PtyDevice& device_;
    EventLog& log_;
    SensorCore sensor_;
    FaultInjector faults_;
    RequestSplitter splitter_;
    TxQueue txQueue_;

    Clock::time_point start_;
    bool peerPresent_ = false;
    bool lineMatches_ = false;
    std::optional<PeerLine> lastPeerLine_;
    std::optional<LineSetting> lastOwnLine_;
    Clock::time_point lastInput_{};
    Clock::time_point nextCheck_{};

    // Auto-output: frame n is due at autoStart_ + n / autoRate_.
    double autoRate_ = 0;
    Clock::time_point autoStart_{};
    double autoSignalStart_ = 0;
    long long autoIndex_ = 0;
    long long overflow_ = 0;  // frames not sent because the program stopped reading
};

}  // namespace velmora::sim
