/*
 * Turns the incoming bytes into frames, one byte per Feed call, for Modbus RTU and Tazu_68. Both
 * machines wait for a start byte, collect into the link's rxBuffer and tell from a length when the
 * frame is whole. A whole frame ends its log line, stops the reply timer and sets the state to
 * Idle before anything is decoded or acknowledged. Measurement replies raise frameCount even when
 * damaged; a failed checksum counts as a miss and is not published.
 */
#include "receivers.h"

#include <cstdio>

#include "crc16.h"
#include "decoders.h"
#include "tazu68_frames.h"

namespace velmora {
namespace {

constexpr size_t kModbusExceptionLength = 5;
constexpr size_t kModbusEchoLength = 8;
// L + 1 for L = 5: header, L, address, command, value, checksum.
constexpr size_t kTazu68AckLength = 6;

}  // namespace

void ReceiveLink::CountMiss() {
    missCount += 1;
    char text[32];
    std::snprintf(text, sizeof text, "%.f", missCount);
    missCountText = text;
}

void ReceiveLink::ResetMissCount() {
    missCount = 0;
    missCountText = "0";
}

// ---- Modbus RTU ----

void ModbusReceiver::Store(uint8_t byte) {
    link_.trafficLog.LogByte(byte);
    // No bounds check here: Feed's guard at the top keeps rxCount below kBufferSize before a byte
    // gets this far.
    link_.rxBuffer[link_.rxCount++] = byte;
}

void ModbusReceiver::CompleteFrame() {
    link_.trafficLog.LogLineEnd();
    events_.StopReplyTimer();
    link_.receiveState = ReceiveState::Idle;
}

void ModbusReceiver::CompleteReadReply(const DecodeContext& context) {
    CompleteFrame();
    // Counted before the CRC check, so the measured rate includes damaged replies.
    ++link_.frameCount;
    // The range includes the frame's own CRC bytes; an intact frame then leaves a remainder of 0.
    if (Crc16(link_.rxBuffer.data(), link_.rxCount) != 0) {
        link_.CountMiss();
        return;
    }
    if (DecodeModbusReply(link_.rxBuffer.data(), link_.rxCount, context.modelIndex,
                          context.protocolIndex, context.unitIsG, target_.record,
                          target_.freSource)) {
        events_.PublishMeasurement();
    } else {
        // Too short for the byte positions read: the user sees replies arrive and fail.
        link_.CountMiss();
    }
}

void ModbusReceiver::Feed(uint8_t byte, const DecodeContext& context) {
    if (link_.receiveState != ReceiveState::Idle &&
        link_.receiveState != ReceiveState::RequestSent &&
        link_.receiveState != ReceiveState::TimedOut && link_.rxCount >= ReceiveLink::kBufferSize) {
        // A header that never got its function byte in time would overrun the buffer:
        // the frame is dropped and its log line closed.
        link_.trafficLog.LogLineEnd();
        link_.receiveState = ReceiveState::Idle;
    }
    switch (link_.receiveState) {
        case ReceiveState::Idle:
        case ReceiveState::RequestSent:
        case ReceiveState::TimedOut:
            // Bytes other than our address are skipped unlogged. RequestSent and TimedOut accept a
            // start just as Idle does, so a late reply is still received.
            if (byte == context.busAddress) {
                link_.trafficLog.LogFrameStart(byte);
                link_.rxBuffer[0] = byte;
                link_.rxCount = 1;
                exceptionReply_ = false;
                link_.receiveState = ReceiveState::HeaderSeen;
            }
            return;
        // A byte that matches none of the branches is stored and the state stays, so rxCount can
        // grow here without a length to stop it.
        case ReceiveState::HeaderSeen:
            Store(byte);
            if (byte == 0x03 || byte == 0x04) {
                link_.receiveState = ReceiveState::DataFrame;
            } else if (byte == 0x06) {
                link_.receiveState = ReceiveState::AckFrame;
            } else if (link_.rxCount == 2 && (byte & 0x80) != 0) {
                // Exception reply: address, function | 0x80, exception code, CRC.
                exceptionReply_ = true;
                link_.receiveState = ReceiveState::DataFrame;
            }
            return;
        case ReceiveState::DataFrame:
            Store(byte);
            // An exception reply ends the wait for an answer but is neither decoded nor added to
            // frameCount.
            if (exceptionReply_) {
                if (link_.rxCount == kModbusExceptionLength) {
                    CompleteFrame();
                }
            } else if (link_.rxCount >= static_cast<size_t>(link_.rxBuffer[2]) + 5) {
                CompleteReadReply(context);
            }
            return;
        case ReceiveState::AckFrame:
            Store(byte);
            if (link_.rxCount == kModbusEchoLength) {
                CompleteFrame();
                // A bad CRC only withholds the acknowledgement; it does not count as a miss.
                if (Crc16(link_.rxBuffer.data(), kModbusEchoLength) == 0) {
                    events_.ConfigAcknowledged();
                }
            }
            return;
    }
}

// ---- Tazu_68 ----

void Tazu68Receiver::Store(uint8_t byte) {
    link_.rxBuffer[link_.rxCount++] = byte;
    link_.trafficLog.LogByte(byte);
}

// The last byte received is the checksum, and the header is left out of the sum. Needs at least
// two bytes in the buffer; both callers have three or more.
bool Tazu68Receiver::ChecksumMatches() const {
    const size_t count = link_.rxCount;
    return Tazu68Sum(link_.rxBuffer.data() + 1, count - 2) == link_.rxBuffer[count - 1];
}

void Tazu68Receiver::Feed(uint8_t byte, const DecodeContext& context) {
    switch (link_.receiveState) {
        case ReceiveState::Idle:
        case ReceiveState::RequestSent:
        case ReceiveState::TimedOut:
            if (byte == kTazu68Header) {
                link_.trafficLog.LogFrameStart(byte);
                link_.rxBuffer[0] = byte;
                link_.rxCount = 1;
                link_.receiveState = ReceiveState::HeaderSeen;
            }
            return;
        case ReceiveState::HeaderSeen:
            // The length byte: 5 is a command reply, up to 60 a data frame.
            link_.trafficLog.LogByte(byte);
            // An oversized length drops the frame without counting a miss or stopping the reply
            // timer. The limit also bounds rxCount to 61, so Store needs no check.
            if (byte > kTazu68LongestLength) {
                link_.trafficLog.LogLineEnd();
                link_.receiveState = ReceiveState::Idle;
                return;
            }
            link_.rxBuffer[link_.rxCount++] = byte;
            link_.receiveState = byte == 5 ? ReceiveState::AckFrame : ReceiveState::DataFrame;
            return;
        case ReceiveState::DataFrame:
            Store(byte);
            // L leaves out one byte of the frame, so L = 13 completes on the 14th byte.
            if (link_.rxCount <= link_.rxBuffer[1]) {
                return;
            }
            link_.trafficLog.LogLineEnd();
            ++link_.frameCount;
            events_.StopReplyTimer();
            link_.receiveState = ReceiveState::Idle;
            if (!ChecksumMatches()) {
                link_.CountMiss();
                return;
            }
            DecodeTazu68Frame(link_.rxBuffer.data(), context.unitIsG, target_.record,
                              target_.freSource);
            events_.PublishMeasurement();
            return;
        case ReceiveState::AckFrame:
            Store(byte);
            if (link_.rxCount < kTazu68AckLength) {
                return;
            }
            events_.StopReplyTimer();
            link_.trafficLog.LogLineEnd();
            link_.receiveState = ReceiveState::Idle;
            // A reply from our own address is taken even when its sum is off.
            if ((ChecksumMatches() || link_.rxBuffer[2] == context.busAddress) &&
                link_.rxBuffer[4] == 0) {
                events_.ConfigAcknowledged();
            }
            return;
    }
}

}  // namespace velmora
