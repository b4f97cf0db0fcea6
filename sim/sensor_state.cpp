/*
 * Simulates how one sensor answers requests and changes its own settings. Handle picks the Modbus
 * or Tazu_68 handler by protocol; each checks the address first, answers reads from the signal
 * model through the payload encoders, then deals with configuration commands. Changes go straight
 * into settings_, which later replies and AutoFrame read, and are reported as notes in the
 * Response. A Tazu_68 command applies at once, while a Modbus write waits in pendingWrite_ until
 * it is repeated.
 */
#include "sensor_state.h"

#include <cstdio>
#include <iterator>

#include "payload_encoders.h"
#include "protocol/modbus_frames.h"
#include "protocol/sensor_types.h"
#include "protocol/tazu68_frames.h"

namespace velmora::sim {
namespace {

constexpr uint8_t kReadHolding = 0x03;
constexpr uint8_t kReadInput = 0x04;
constexpr uint8_t kWriteSingle = 0x06;
constexpr unsigned kMaxReadCount = 125;
// Baud register values count from here: 159 is index 0 of kBaudRates, 160 is index 1.
constexpr uint8_t kModbusBaudBase = 159;
constexpr uint8_t kHighestAddress = 254;
constexpr uint8_t kModbusBroadcast = 0;

// The reads the tool sends: 24 registers from 0 ("VT5300"/"VT5400"), 4 from 2 (others).
bool IsMotionRead(unsigned start, unsigned count) {
    return start == 0 && count == 24;
}
bool IsBasicRead(unsigned start, unsigned count) {
    return start == 2 && count == 4;
}

std::string FormatRate(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", hz);
    return text;
}

// Register 9 holds the parity as N 1, E 0, O 2.
char ParityForCode(unsigned code) {
    // Codes above 2 would also come out as N, but ModbusWriteError refuses them before this is
    // reached.
    return code == 0 ? 'E' : code == 2 ? 'O' : 'N';
}

}  // namespace

uint8_t SensorCore::FrameStartByte() const {
    return settings_.protocolIndex == kTazu68 ? kTazu68Header : settings_.address;
}

PayloadLayout SensorCore::LayoutFor(bool motionRequest) const {
    if (settings_.forcedLayout) {
        return *settings_.forcedLayout;
    }
    return DefaultLayout(settings_.protocolIndex, settings_.modelIndex, motionRequest);
}

Bytes SensorCore::AutoFrame(double signalTime) const {
    // No request says which kind of data is wanted, so the model decides; HandleTazu68 goes by the
    // command instead.
    const bool motion = IsMotionModel(settings_.modelIndex);
    const SensorValues values = signal_.At(signalTime);
    if (settings_.protocolIndex == kTazu68) {
        const uint8_t command = motion ? kTazu68ReadMotion.command : kTazu68ReadBasic.command;
        const Bytes data =
            EncodePayload(LayoutFor(motion), {kTazu68, settings_.modelIndex, 0}, values);
        return Tazu68DataFrame(settings_.address, command, data);
    }
    // Turns the protocol index into the read function: 1 gives 3 and 2 gives 4. It depends on the
    // order of the protocol numbers.
    const auto function = static_cast<uint8_t>(settings_.protocolIndex + 2);
    const Bytes data = EncodePayload(
        LayoutFor(motion), {settings_.protocolIndex, settings_.modelIndex, function}, values);
    return ModbusReadReply(settings_.address, function, data);
}

Addressing SensorCore::AddressingOf(const Bytes& frame) const {
    if (settings_.protocolIndex == kTazu68) {
        // The set-address command also reaches the sensor at address FF, whatever its own.
        if (frame[2] == settings_.address) {
            return Addressing::Own;
        }
        return frame[2] == kTazu68AddressZeroTarget && frame[3] == kTazu68SetAddress.command
                   ? Addressing::Broadcast
                   : Addressing::Other;
    }
    // Tested before the broadcast, so a sensor whose own address is 0 takes a frame to 0 as its
    // own and answers it.
    if (frame[0] == settings_.address) {
        return Addressing::Own;
    }
    return frame[0] == kModbusBroadcast ? Addressing::Broadcast : Addressing::Other;
}

// The handlers index the frame directly, Modbus up to frame[5], so it must be a complete frame
// already split from the line and checked.
Response SensorCore::Handle(const Bytes& frame, double signalTime) {
    return settings_.protocolIndex == kTazu68 ? HandleTazu68(frame, signalTime)
                                              : HandleModbus(frame, signalTime);
}

// ---- Modbus RTU ----

Bytes SensorCore::ModbusRead(uint8_t function, unsigned start, unsigned count,
                             double signalTime) const {
    const SensorValues values = signal_.At(signalTime);
    const PayloadContext context{settings_.protocolIndex, settings_.modelIndex, function};
    const bool motion = IsMotionModel(settings_.modelIndex);
    // The tool's own request gets the model's layout, whatever its byte count.
    if ((motion && IsMotionRead(start, count)) || (!motion && IsBasicRead(start, count))) {
        return ModbusReadReply(settings_.address, function,
                               EncodePayload(LayoutFor(motion), context, values));
    }
    // Any other read gets the register image: the model's layout from register 0 on
    // ("VT5100"/"VT5200": two empty registers, then the 24-bit values).
    Bytes image;
    if (motion) {
        image = EncodePayload(PayloadLayout::BlockALead, context, values);
    } else {
        // Two empty registers are four bytes. They put the values at register 2, where the tool's
        // own basic read starts too.
        image.assign(4, 0);
        const Bytes basic = EncodePayload(PayloadLayout::Basic24, context, values);
        image.insert(image.end(), basic.begin(), basic.end());
        // Registers are two bytes, so an odd payload is padded; otherwise its last byte would be
        // lost in the size / 2 below.
        if (image.size() % 2 != 0) {
            image.push_back(0);
        }
    }
    if (count == 0 || count > kMaxReadCount) {
        return ModbusException(settings_.address, function, kIllegalDataValue);
    }
    // With an image of 48 bytes, or 24 registers, start 20 and count 4 just fit; count 5 ends at
    // 25 and is refused.
    if (start + count > image.size() / 2) {
        return ModbusException(settings_.address, function, kIllegalDataAddress);
    }
    return ModbusReadReply(settings_.address, function,
                           Bytes(image.begin() + 2 * start, image.begin() + 2 * (start + count)));
}

// Gives 0 for a write that can be applied, else the exception code. ApplyModbusWrite and the
// setters index their tables unchecked, so this has to pass first.
uint8_t SensorCore::ModbusWriteError(unsigned reg, unsigned value) const {
    switch (reg) {
        case kRegisterParity:
            return value <= 2 ? 0 : kIllegalDataValue;
        case kRegisterAddress:
            return value <= kHighestAddress ? 0 : kIllegalDataValue;
        case kRegisterBaud:
            return value >= kModbusBaudBase && value < kModbusBaudBase + std::size(kBaudRates)
                       ? 0
                       : kIllegalDataValue;
        case kRegisterOutputRate:
            return value < std::size(kOutputRates) ? 0 : kIllegalDataValue;
        default:
            return kIllegalDataAddress;
    }
}

// The index must be below the size of kOutputRates; both callers get it checked beforehand. The
// send loop notices the changed outputRate by itself and restarts the schedule.
void SensorCore::SetRateIndex(unsigned index, Response& response) {
    settings_.outputRate = kOutputRates[index];
    response.notes.push_back("change rate " + FormatRate(settings_.outputRate));
}

void SensorCore::SetBaudIndex(unsigned index, Response& response) {
    settings_.line.baud = kBaudRates[index];
    response.notes.push_back("change baud " + std::to_string(settings_.line.baud));
}

void SensorCore::ApplyModbusWrite(unsigned reg, unsigned value, Response& response) {
    switch (reg) {
        case kRegisterParity:
            settings_.line.parity = ParityForCode(value);
            response.notes.push_back(std::string("change parity ") + settings_.line.parity);
            break;
        case kRegisterAddress:
            settings_.address = static_cast<uint8_t>(value);
            response.notes.push_back("change address " + std::to_string(value));
            break;
        case kRegisterBaud:
            SetBaudIndex(value - kModbusBaudBase, response);
            break;
        case kRegisterOutputRate:
            SetRateIndex(value, response);
            break;
        default:
            break;
    }
}

Response SensorCore::HandleModbus(const Bytes& frame, double signalTime) {
    Response response;
    const Addressing addressing = AddressingOf(frame);
    if (addressing == Addressing::Other) {
        response.ignoredBecause = "address";
        return response;
    }
    // A broadcast is never answered, so only a write means anything in one.
    const bool broadcast = addressing == Addressing::Broadcast;
    const uint8_t function = frame[1];
    if (broadcast && function != kWriteSingle) {
        response.ignoredBecause = "broadcast";
        return response;
    }
    // Both fields are big-endian: bytes 01 02 make 258. They are start and count in a read,
    // register and value in a write.
    const unsigned first = static_cast<unsigned>(frame[2]) << 8 | frame[3];
    const unsigned second = static_cast<unsigned>(frame[4]) << 8 | frame[5];
    if (function == kReadHolding || function == kReadInput) {
        response.frames.push_back(ModbusRead(function, first, second, signalTime));
        return response;
    }
    if (function != kWriteSingle) {
        response.frames.push_back(ModbusException(settings_.address, function, kIllegalFunction));
        return response;
    }
    // Placed after the reads, so those are still answered; a write gets neither echo nor
    // exception.
    if (settings_.ignoreConfig) {
        response.ignoredBecause = "config";
        return response;
    }
    if (const uint8_t error = ModbusWriteError(first, second); error != 0) {
        // A refused write also cancels the waiting one, which then has to be sent twice again.
        pendingWrite_.reset();
        if (!broadcast) {
            response.frames.push_back(ModbusException(settings_.address, function, error));
        }
        return response;
    }
    // Every write is echoed; it takes effect when the same write comes again, so a
    // tool that writes twice reaches the sensor both times at the old address and line.
    if (!broadcast) {
        response.frames.push_back(frame);
    }
    // Writing 5 to the address register leaves it pending; the same write again applies it and
    // clears the pending entry, so a third would wait anew. Another register or value replaces the
    // entry and starts the count over.
    if (pendingWrite_ && pendingWrite_->reg == first && pendingWrite_->value == second) {
        pendingWrite_.reset();
        ApplyModbusWrite(first, second, response);
    } else {
        pendingWrite_ = RegisterWrite{first, second};
        response.notes.push_back("pending register " + std::to_string(first) + " " +
                                 std::to_string(second));
    }
    return response;
}

// ---- Tazu_68 ----

bool SensorCore::ApplyTazu68Command(uint8_t command, uint8_t value, Response& response) {
    // Unlike Modbus, one command is enough. An unknown command and a value out of range both give
    // false, which the caller answers with the rejected status.
    if (command == kTazu68SetBaud.command && value < std::size(kBaudRates)) {
        SetBaudIndex(value, response);
    } else if (command == kTazu68SetOutputRate.command && value < std::size(kOutputRates)) {
        SetRateIndex(value, response);
    } else if (command == kTazu68SetAddress.command && value <= kHighestAddress) {
        settings_.address = value;
        response.notes.push_back("change address " + std::to_string(value));
    } else {
        return false;
    }
    return true;
}

Response SensorCore::HandleTazu68(const Bytes& frame, double signalTime) {
    Response response;
    const uint8_t length = frame[1];
    const uint8_t command = frame[3];
    if (AddressingOf(frame) == Addressing::Other) {
        response.ignoredBecause = "address";
        return response;
    }
    // Kept before the command can change it: a sensor moved from 1 to 5 confirms from 1.
    const uint8_t replyAddress = settings_.address;
    const bool isRead = command == kTazu68ReadBasic.command || command == kTazu68ReadMotion.command;
    // The length of the basic read is required of both reads. With another length a read falls
    // through to the configuration part, where it is rejected, or ignored under ignoreConfig.
    if (isRead && length == kTazu68ReadBasic.length) {
        const bool motion = command == kTazu68ReadMotion.command;
        const Bytes data = EncodePayload(LayoutFor(motion), {kTazu68, settings_.modelIndex, 0},
                                         signal_.At(signalTime));
        response.frames.push_back(Tazu68DataFrame(replyAddress, command, data));
        return response;
    }
    if (settings_.ignoreConfig) {
        response.ignoredBecause = "config";
        return response;
    }
    bool accepted = false;
    if (command == kTazu68Save.command && length == kTazu68Save.length) {
        response.notes.push_back("change save");
        accepted = true;
    } else if (length == 5) {
        accepted = ApplyTazu68Command(command, frame[4], response);
    }
    // Built last because the status depends on the outcome. A rejected command is answered too.
    response.frames.insert(
        response.frames.begin(),
        Tazu68Reply(replyAddress, command, accepted ? kTazu68StatusOk : kTazu68StatusRejected));
    return response;
}

}  // namespace velmora::sim
