#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "sensor_types.h"
#include "tx_frame.h"

namespace velmora {

// The one configuration command in progress. The window's buttons start it, the sensor's
// acknowledgements advance it, and the poll cycle repeats it in place of the read request.
// Stage, kind, value and start time are one value, replaced and read whole under a lock:
// a reader on another thread sees either command, never the kind of one with the value of
// the next.
//
// A sensor that never acknowledges must not hold polling up: a command is repeated for
// kAnswerTime at most and then given up (the caller says so once), and Save, which
// writes the sensor's permanent memory, goes to the line kSaveSendLimit times at most.
class ConfigCommands {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAnswerTime{2000};
    static constexpr int kSaveSendLimit = 3;

    // `now` is the clock the answer time is measured with (tests pass their own).
    explicit ConfigCommands(std::function<Clock::time_point()> now = Clock::now)
        : now_(std::move(now)) {}

    // Stage: 0 nothing pending, 1 awaiting the acknowledgement, 2 (Modbus) awaiting the
    // first of two echoes.
    uint8_t pendingConfig() const { return Snapshot().stage; }
    ConfigKind pendingKind() const { return Snapshot().kind; }
    uint8_t pendingValue() const { return Snapshot().value; }

    // Set baud: the device baud list index (Tazu_68 sends it, Modbus sends index + 159).
    void SetBaud(int protocolIndex, int baudIndex, uint8_t busAddress, TxFrame& frame);

    // Set output rate with an entry above 0 in Answer-output: the entry becomes the
    // tool's own polling period and nothing is sent.
    struct OutputRatePlan {
        bool sendToSensor;  // frame holds the command; the worker is paused
        bool enterAutoOutput;
        int pollPeriodMs;  // > 0: resume polling at this period
    };
    OutputRatePlan SetOutputRate(int protocolIndex, int rateIndex, int outputMode,
                                 uint8_t busAddress, TxFrame& frame);

    // Set address from the new-address text. Text that is not one to three digits, or a
    // value of 255 or more, is refused: false, nothing pending, nothing to send.
    bool SetAddress(int protocolIndex, std::string_view text, uint8_t busAddress, TxFrame& frame);

    // Set parity (Modbus): N, E, O as the sensor codes them.
    void SetParity(int protocolIndex, int parityIndex, uint8_t busAddress, TxFrame& frame);

    // Save settings (Tazu_68 only): false with Modbus, which has nothing to send.
    bool Save(int protocolIndex, uint8_t busAddress, TxFrame& frame);

    // The sensor acknowledged. With Modbus the first echo asks for the same write again;
    // the next completes the command, and `applied` tells what the tool must take over.
    struct Acknowledgement {
        bool complete;       // show the success message
        ConfigKind applied;  // Baud, Address, Parity: the tool follows; else None
        uint8_t value;       // the pending value of the applied command
        bool sendAgain;      // not complete: send the pending command once more
    };
    Acknowledgement Acknowledged();

    // Connect and the Mode list drop whatever is pending.
    void Drop();

    // What the poll worker sends this cycle: true and the frame while a command is pending
    // and still worth repeating; false (the read request goes out) when nothing is
    // pending, its answer time is over, Save has been sent kSaveSendLimit times, or the
    // command has no frame in this protocol (Set parity with Tazu_68).
    bool PendingFrame(int protocolIndex, uint8_t busAddress, TxFrame& frame) const;

    // A frame of the pending command went to the line (the transmit gate may refuse one).
    void FrameSent();

    // Once the sensor has had kAnswerTime to acknowledge the pending command, it is
    // dropped and its kind returned, once, for the message; None otherwise.
    ConfigKind GiveUpUnanswered();
    // How long the pending command still has; zero when nothing is pending.
    std::chrono::milliseconds AnswerTimeLeft() const;

  private:
    struct Pending {
        uint8_t stage = 0;
        ConfigKind kind = ConfigKind::None;
        uint8_t value = 0;
        Clock::time_point startedAt{};
        int framesSent = 0;
    };

    void Begin(int protocolIndex, ConfigKind kind, uint8_t value);
    Pending Snapshot() const;
    bool AnswerTimeOver(const Pending& pending) const;

    std::function<Clock::time_point()> now_;
    mutable std::mutex mutex_;
    Pending pending_;
};

}  // namespace velmora
