#pragma once

#include <csignal>
#include <optional>
#include <vector>

#include "bus_line.h"
#include "bus_sensor.h"
#include "event_log.h"
#include "pty_device.h"
#include "request_splitter.h"
#include "sim_options.h"
#include "tx_queue.h"

namespace velmora::sim {

// The simulator's one thread: waits on the device and the next deadline with ppoll,
// hands each request to the sensor it is for, sends what the sensors send by themselves
// in Auto-output, one frame at a time on the shared line, and stops on a signal or when
// the duration has passed.
class SimLoop {
  public:
    // `seed` seeds the first sensor's faults; each further sensor gets the next number.
    SimLoop(const SimOptions& options, uint64_t seed, PtyDevice& device, EventLog& log);

    // Runs until `stopSignal` becomes non-zero (set by the signal handler; the signals
    // are blocked outside the wait) or the duration ends. Returns what ended it.
    const char* Run(volatile std::sig_atomic_t& stopSignal, const sigset_t& waitMask);

  private:
    // The sensors that read the line with one framing (Modbus or Tazu_68), and its splitter.
    struct Framing {
        RequestSplitter splitter;
        std::vector<size_t> members;
    };

    double SignalTimeAt(Clock::time_point now) const;
    void UpdatePeer(bool present);
    void UpdateLine();
    // Whether any sensor of `framing` hears the line at its setting.
    bool Hears(const Framing& framing) const;
    void UpdateSilences(Clock::time_point now);
    void ReadInput(Clock::time_point now);
    void HandlePieces(const Framing& framing, const std::vector<ReceivedPiece>& pieces,
                      Clock::time_point now);
    void HandleFrame(const Framing& framing, const Bytes& frame, Clock::time_point now);
    // Sends `frame` as a reply to the request that ended at `at`, or as a frame of its own
    // due at `at`, at the line setting `line`.
    void Send(BusSensor& sensor, const Bytes& frame, bool reply, Clock::time_point at,
              const LineSetting& line);
    void RunAutoOutput(BusSensor& sensor, Clock::time_point now);
    std::optional<Clock::time_point> NextSilenceChange(Clock::time_point now) const;

    const SimOptions& options_;
    PtyDevice& device_;
    EventLog& log_;
    std::vector<BusSensor> sensors_;
    std::vector<Framing> framings_;
    BusLine line_;
    TxQueue txQueue_;

    Clock::time_point start_;
    bool peerPresent_ = false;
    Clock::time_point lastInput_{};
    Clock::time_point nextCheck_{};
};

}  // namespace velmora::sim
