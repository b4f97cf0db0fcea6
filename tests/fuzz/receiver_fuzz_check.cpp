// An input is a settings byte, a bus address byte, then a list of events:
//   0xFE            the reply timeout expires (the state becomes TimedOut)
//   0xFD            a request goes out, if the gate lets it (the state becomes RequestSent)
//   L (0 to 0xFC)   a chunk: the next L bytes arrive in one delivery
// Settings byte: bits 0-1 the model; bit 2 Modbus04 instead of Modbus03; bit 3 m/s2.
//
// The input is run twice: chunk by chunk, and with the chunks between two timer events
// joined into one. Both runs must end alike (frames, misses, published rows, last row
// text, acknowledgements, state, traffic log). Along the chunked run: the frame buffer
// never holds more than its size, every value text is a short plain decimal, every CSV row
// has its 23 fields and one line end, and the frequency estimates at the end are finite.

#include "receiver_fuzz_check.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/frequency_estimator.h"
#include "protocol/measurements.h"
#include "protocol/receivers.h"
#include "record/csv_row.h"
#include "serial/transmit_gate.h"

namespace velmora::fuzz {
namespace {

constexpr uint8_t kTimeoutEvent = 0xFE;
constexpr uint8_t kRequestEvent = 0xFD;
constexpr size_t kLongestValueText = 24;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "receiver fuzz check failed: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

void Check(bool holds, const char* what, const std::string& detail = {}) {
    if (!holds) {
        Fail(what, detail);
    }
}

// "-12.345": an optional sign, digits, a point, digits.
bool PlainDecimal(std::string_view text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= text.size() || text[i] != '.') {
        return false;
    }
    ++i;
    const size_t fraction = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    return i == text.size() && i > fraction;
}

void CheckCsvRow(const ValueTexts& texts) {
    std::string row;
    RowStamp stamp;
    AppendCsvRow(row, texts, "1000", stamp, std::chrono::system_clock::time_point{});
    Check(row.size() >= 2 && row.compare(row.size() - 2, 2, "\r\n") == 0, "row ends in CR LF", row);
    size_t commas = 0;
    for (size_t i = 0; i + 2 < row.size(); ++i) {
        const char c = row[i];
        Check(c >= ' ' && c <= '~', "row holds printable characters only", row);
        commas += c == ',' ? 1 : 0;
    }
    Check(commas == 22, "row has 23 fields", row);
}

class Events : public ReceiveEvents {
  public:
    explicit Events(Measurements& measurements, bool checkRows)
        : measurements_(measurements), checkRows_(checkRows) {}

    void StopReplyTimer() override { ++timerStops; }
    void ConfigAcknowledged() override { ++acknowledgements; }
    void PublishMeasurement() override {
        measurements_.PublishMeasurement();
        ++published;
        lastRow = measurements_.Texts().Joined();
        if (!checkRows_) {
            return;
        }
        const ValueTexts& texts = measurements_.Texts();
        for (size_t i = 0; i < ValueTexts::kCount; ++i) {
            Check(
                !texts[i].empty() && texts[i].size() <= kLongestValueText && PlainDecimal(texts[i]),
                "value text is a short plain decimal", std::string(texts[i]));
        }
        CheckCsvRow(texts);
    }

    int timerStops = 0;
    int acknowledgements = 0;
    size_t published = 0;
    std::string lastRow;

  private:
    Measurements& measurements_;
    bool checkRows_;
};

// One receive machine with everything it reaches, as the window wires it.
struct Run {
    Run(Machine machine, const DecodeContext& decodeContext, bool checkRows)
        : machine(machine), context(decodeContext), events(measurements, checkRows) {}

    void Feed(const uint8_t* bytes, size_t count) {
        if (machine == Machine::Modbus) {
            modbus.Feed(bytes, count, context);
        } else {
            tazu68.Feed(bytes, count, context);
        }
        Check(link.rxCount <= ReceiveLink::kBufferSize, "the frame buffer holds at most its size");
    }
    void Event(uint8_t event) {
        if (event == kTimeoutEvent) {
            link.receiveState = ReceiveState::TimedOut;
        } else if (TransmitAllowed(true, link.receiveState)) {
            link.receiveState = ReceiveState::RequestSent;
        }
    }

    Machine machine;
    DecodeContext context;
    Measurements measurements;
    ReceiveLink link;
    Events events;
    ModbusReceiver modbus{link, measurements.Target(), events};
    Tazu68Receiver tazu68{link, measurements.Target(), events};
};

std::string Describe(const Run& run) {
    return "frames " + std::to_string(run.link.frameCount) + ", misses " + run.link.missCountText +
           ", published " + std::to_string(run.events.published) + ", acknowledged " +
           std::to_string(run.events.acknowledgements) + ", state " +
           std::to_string(static_cast<int>(run.link.receiveState)) + ", last row " +
           run.events.lastRow;
}

// Over the newest samples, enough to hold every published one (the transform of a long
// run of zeros would only cost time).
void CheckEstimatesFinite(Run& run) {
    if (run.events.published == 0) {
        return;
    }
    int length = 4;
    while (length < SampleStore::kHistory && static_cast<size_t>(length) < run.events.published) {
        length *= 2;
    }
    static FrequencyEstimator estimator;  // keeps its transform tables from input to input
    estimator.SetRateAndLength(1000, length);
    estimator.Estimate(run.measurements.sampleStore, run.measurements.record);
    for (int axis = 0; axis < 3; ++axis) {
        Check(std::isfinite(run.measurements.record.freEstimate[axis]), "estimate is finite");
        for (int k = 0; k <= length / 2; ++k) {
            Check(std::isfinite(estimator.spectrum(axis)[k]), "spectrum is finite");
        }
    }
}

}  // namespace

void CheckReceiver(Machine machine, const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    DecodeContext context;
    context.modelIndex = data[0] & 3;
    context.protocolIndex = machine == Machine::Tazu68 ? kTazu68
                            : (data[0] & 4)            ? kModbus04
                                                       : kModbus03;
    context.unitIsG = (data[0] & 8) == 0;
    context.busAddress = data[1];

    Run chunked(machine, context, true);
    Run joined(machine, context, false);
    std::vector<uint8_t> pending;  // chunks not yet given to the joined run
    for (size_t i = 2; i < size;) {
        const uint8_t code = data[i++];
        if (code == kTimeoutEvent || code == kRequestEvent) {
            joined.Feed(pending.data(), pending.size());
            pending.clear();
            chunked.Event(code);
            joined.Event(code);
            continue;
        }
        const size_t count = std::min<size_t>(code, size - i);
        chunked.Feed(data + i, count);
        pending.insert(pending.end(), data + i, data + i + count);
        i += count;
    }
    joined.Feed(pending.data(), pending.size());

    const bool same = chunked.link.frameCount == joined.link.frameCount &&
                      chunked.link.missCount == joined.link.missCount &&
                      chunked.events.published == joined.events.published &&
                      chunked.events.lastRow == joined.events.lastRow &&
                      chunked.events.acknowledgements == joined.events.acknowledgements &&
                      chunked.events.timerStops == joined.events.timerStops &&
                      chunked.link.receiveState == joined.link.receiveState &&
                      chunked.link.rxCount == joined.link.rxCount &&
                      chunked.link.trafficLog.Text() == joined.link.trafficLog.Text();
    Check(same, "chunked and joined deliveries end alike",
          "chunked: " + Describe(chunked) + "\njoined:  " + Describe(joined));
    CheckEstimatesFinite(chunked);
}

}  // namespace velmora::fuzz
