/*
 * Gets one measurement from a sensor by polling, and words the failure when none comes.
 * RequestMeasurement() sends the read request, waits for the receive state of the line to settle
 * and repeats until the published count moves, the time is up or the line closes. NoAnswerText()
 * is meant for afterwards, with the same line, timeout and request count.
 */
#include "measurement_request.h"

#include "message_text.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"

namespace velmora {
namespace {

// Both functions build the request from the line's context, so the message shows the bytes that
// were sent as long as the context is unchanged in between.
TxFrame ReadRequestOf(const SensorLine& line) {
    TxFrame request;
    BuildReadRequest(line.context().protocolIndex, line.context().modelIndex,
                     line.context().busAddress, request);
    return request;
}

}  // namespace

bool RequestMeasurement(SensorLine& line, std::chrono::milliseconds timeout, int& requests) {
    using Clock = std::chrono::steady_clock;
    const TxFrame request = ReadRequestOf(line);
    // Success is a change of this count, so a measurement published earlier does not pass for an
    // answer.
    const long before = line.published();
    // A steady clock keeps the deadline right when the system time is changed.
    const Clock::time_point end = Clock::now() + timeout;
    line.ClearReceived();
    line.link().receiveState = ReceiveState::Idle;
    while (line.published() == before && line.IsOpen()) {
        // Each wait gets only what is left of the whole: with a timeout of 1000 ms and a first try
        // that took 300 ms, the next may wait 700 ms. Less than 1 ms left is cut to 0 and ends the
        // loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        if (line.Send(request)) {
            ++requests;
        }
        // Once the request is answered, timed out or followed by a frame that failed its
        // check, it goes out again.
        line.WaitUntil(
            [&] {
                const ReceiveState state = line.link().receiveState;
                // Any of the three ends the wait; the loop condition then tells an answer from a
                // reason to send again.
                return line.published() != before || state == ReceiveState::Idle ||
                       state == ReceiveState::TimedOut;
            },
            left);
    }
    // Counts again instead of relying on why the loop ended, so an answer that came just before
    // the deadline or a closing line still counts.
    return line.published() != before;
}

std::string NoAnswerText(SensorLine& line, std::chrono::milliseconds timeout, int requests) {
    const TxFrame request = ReadRequestOf(line);
    const auto& received = line.received();
    std::string text =
        "no valid reply from " + line.devicePath() + " (" + LineText(line.line()) + ", " +
        kProtocolNames[line.context().protocolIndex] + ", address " +
        std::to_string(line.context().busAddress) + ") within " + std::to_string(timeout.count()) +
        " ms: sent " + HexForMessage(request.data(), request.size()) + " " +
        std::to_string(requests) + (requests == 1 ? " time" : " times") + ", received ";
    if (received.empty()) {
        text += "nothing";
    } else {
        text += std::to_string(received.size()) +
                " bytes: " + HexForMessage(received.data(), received.size());
    }
    if (line.link().missCount > 0) {
        text += " (" + line.link().missCountText + " frames with a bad checksum)";
    }
    return text;
}

}  // namespace velmora
