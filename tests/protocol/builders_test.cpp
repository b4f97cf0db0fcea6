#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/crc16.h"
#include "protocol/modbus_frames.h"
#include "protocol/sensor_commands.h"
#include "protocol/tazu68_frames.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const TxFrame& frame) {
    return Bytes(frame.data(), frame.data() + frame.size());
}

TEST(Crc16Test, PublishedAnswers) {
    const char* text = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(text), std::strlen(text)), 0x4B37);
    const uint8_t request[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x18};
    EXPECT_EQ(Crc16(request, sizeof request), 0xC045);
    // A frame with its CRC appended, low byte first, checks to 0.
    const uint8_t framed[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0};
    EXPECT_EQ(Crc16(framed, sizeof framed), 0);
    EXPECT_EQ(Crc16(nullptr, 0), 0xFFFF);
}

struct ReadRequestCase {
    int protocol;
    int model;
    uint8_t address;
    Bytes expected;
};

TEST(ReadRequestTest, PerProtocolAndModelGroup) {
    const ReadRequestCase cases[] = {
        {kTazu68, kVT5100, 1, {0x68, 0x04, 0x01, 0x04, 0x09}},
        {kTazu68, kVT5200, 1, {0x68, 0x04, 0x01, 0x04, 0x09}},
        {kTazu68, kVT5300, 1, {0x68, 0x04, 0x01, 0x18, 0x1D}},
        {kTazu68, kVT5400, 0xFE, {0x68, 0x04, 0xFE, 0x18, 0x1A}},
        {kModbus03, kVT5300, 1, {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0}},
        {kModbus04, kVT5400, 1, {0x01, 0x04, 0x00, 0x00, 0x00, 0x18, 0xF0, 0x00}},
        {kModbus03, kVT5100, 1, {0x01, 0x03, 0x00, 0x02, 0x00, 0x04, 0xE5, 0xC9}},
        {kModbus04, kVT5200, 1, {0x01, 0x04, 0x00, 0x02, 0x00, 0x04, 0x50, 0x09}},
    };
    for (const auto& c : cases) {
        TxFrame frame;
        BuildReadRequest(c.protocol, c.model, c.address, frame);
        EXPECT_EQ(Of(frame), c.expected) << "protocol " << c.protocol << " model " << c.model;
    }
}

struct CommandCase {
    int protocol;
    ConfigKind kind;
    uint8_t value;
    uint8_t address;
    bool sent;
    Bytes expected;
};

TEST(PendingCommandTest, FramesOfEachKind) {
    const CommandCase cases[] = {
        // Tazu_68: baud index 2 (9600), output rate index 9 (300 Hz), address 5.
        {kTazu68, ConfigKind::Baud, 2, 0x01, true, {0x68, 0x05, 0x01, 0x0B, 0x02, 0x13}},
        {kTazu68, ConfigKind::OutputRate, 9, 0x01, true, {0x68, 0x05, 0x01, 0x0C, 0x09, 0x1B}},
        {kTazu68, ConfigKind::Address, 5, 0x01, true, {0x68, 0x05, 0x01, 0x0F, 0x05, 0x1A}},
        // The address-0 frame goes to FF whatever the bus address is.
        {kTazu68, ConfigKind::Address, 0, 0x07, true, {0x68, 0x05, 0xFF, 0x0F, 0x00, 0x13}},
        {kTazu68, ConfigKind::Save, 0, 0x01, false, {}},
        {kTazu68, ConfigKind::Parity, 1, 0x01, false, {}},
        {kTazu68, ConfigKind::None, 0, 0x01, false, {}},
        // Modbus: single-register writes.
        {kModbus03,
         ConfigKind::Baud,
         0xA1,
         0x01,
         true,
         {0x01, 0x06, 0x00, 0x12, 0x00, 0xA1, 0xE8, 0x77}},
        {kModbus04,
         ConfigKind::OutputRate,
         9,
         0x01,
         true,
         {0x01, 0x06, 0x00, 0x13, 0x00, 0x09, 0xB8, 0x09}},
        {kModbus03,
         ConfigKind::Address,
         0,
         0x01,
         true,
         {0x01, 0x06, 0x00, 0x11, 0x00, 0x00, 0xD9, 0xCF}},
        {kModbus03,
         ConfigKind::Parity,
         2,
         0x01,
         true,
         {0x01, 0x06, 0x00, 0x09, 0x00, 0x02, 0xD8, 0x09}},
        {kModbus03, ConfigKind::Save, 0, 0x01, false, {}},
        {kModbus03, ConfigKind::Read, 3, 0x01, false, {}},
    };
    for (const auto& c : cases) {
        TxFrame frame;
        EXPECT_EQ(BuildPendingCommand(c.protocol, c.kind, c.value, c.address, frame), c.sent)
            << "kind " << static_cast<int>(c.kind);
        EXPECT_EQ(Of(frame), c.expected) << "kind " << static_cast<int>(c.kind);
        if (c.sent && c.protocol != kTazu68) {
            EXPECT_EQ(Crc16(frame.data(), frame.size()), 0);
        }
    }
}

TEST(PendingCommandTest, SaveFrame) {
    TxFrame frame;
    BuildSaveCommand(0x01, frame);
    EXPECT_EQ(Of(frame), (Bytes{0x68, 0x04, 0x01, 0x53, 0x58}));
}

TEST(CommandValuesTest, ModbusBaudParityAndPollPeriods) {
    const uint8_t bauds[] = {0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ModbusBaudValue(i), bauds[i]);
    }
    EXPECT_EQ(ModbusParityValue(0), 1);  // N
    EXPECT_EQ(ModbusParityValue(1), 0);  // E
    EXPECT_EQ(ModbusParityValue(2), 2);  // O
    // List order 0, 5, 10, 25, 50, 100, 200, 500, 1000, 300, 400 Hz.
    const int periods[] = {0, 200, 100, 40, 20, 10, 5, 2, 1, 3, 2};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(PollPeriodForRateIndex(i), periods[i]) << "entry " << i;
    }
}

TEST(AddressTextTest, OnlyOneToThreeDigitsInRange) {
    struct Case {
        const char* text;
        int highest;
        int expected;  // -1: not an address
    } cases[] = {
        {"0", 255, 0},    {"7", 255, 7},     {"42", 255, 42},  {"255", 255, 255}, {"254", 254, 254},
        {"255", 254, -1}, {"300", 255, -1},  {"999", 255, -1}, {"", 255, -1},     {"1a", 255, -1},
        {" 1", 255, -1},  {"0001", 255, -1}, {"-1", 255, -1},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseAddressText(c.text, c.highest);
        EXPECT_EQ(parsed ? *parsed : -1, c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace velmora
