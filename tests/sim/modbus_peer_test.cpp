// A Modbus RTU server built on libmodbus, which we did not write, on a pseudo-terminal:
// the core's request builders and Modbus receive machine talk to it over the device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "protocol/modbus_frames.h"
#include "protocol/sensor_types.h"
#include "sensor_client.h"

namespace velmora::simtest {
namespace {

constexpr int kRegisters = 32;

// The server's side: libmodbus on the device end of a pseudo-terminal pair, answering
// from a register map on its own thread.
class LibmodbusServer {
  public:
    LibmodbusServer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        context_ = modbus_new_rtu(ptsname(master_), 9600, 'N', 8, 1);
        mapping_ = modbus_mapping_new(0, 0, kRegisters, kRegisters);
        if (context_ == nullptr || mapping_ == nullptr || modbus_set_slave(context_, 1) != 0 ||
            modbus_connect(context_) != 0) {
            return;
        }
        modbus_set_indication_timeout(context_, 0, 50000);
        ready_ = true;
    }

    ~LibmodbusServer() {
        Stop();
        if (mapping_ != nullptr) {
            modbus_mapping_free(mapping_);
        }
        if (context_ != nullptr) {
            modbus_close(context_);
            modbus_free(context_);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }

    bool ready() const { return ready_; }
    int master() const { return master_; }
    modbus_mapping_t* mapping() { return mapping_; }

    void Start() {
        thread_ = std::thread([this] {
            uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            while (!stop_) {
                const int length = modbus_receive(context_, query);
                if (length > 0) {
                    modbus_reply(context_, query, length, mapping_);
                }
            }
        });
    }

    // After this the register map may be read from the test's thread.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    int master_ = -1;
    modbus_t* context_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool ready_ = false;
};

void Put32(uint16_t* registers, int first, int32_t value) {
    registers[first] = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
    registers[first + 1] = static_cast<uint16_t>(value);
}

// The "VT5400" reply of 24 registers: two leading registers, then BlockA from register 2.
void FillBlockA(uint16_t* registers) {
    Put32(registers, 2, 1234567);   // acc X 1.234567 g
    Put32(registers, 4, -500000);   // acc Y -0.5 g
    Put32(registers, 6, 1);         // acc Z 0.000001 g
    registers[8] = 2500;            // aux 25.00
    registers[9] = 1250;            // fre X 12.50 Hz
    registers[10] = 2500;           // fre Y 25.00 Hz
    registers[11] = 5000;           // fre Z 50.00 Hz
    Put32(registers, 12, 12345);    // vel X 0.012345 m/s
    Put32(registers, 14, 2000000);  // vel Y 2 m/s
    Put32(registers, 16, -3);       // vel Z -0.000003 m/s
    Put32(registers, 18, 100);      // disp X 0.0001 m
    Put32(registers, 20, 500000);   // disp Y 0.5 m
    Put32(registers, 22, 0);        // disp Z 0
}

class ModbusPeerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ready()) << "libmodbus could not open the pseudo-terminal";
        FillBlockA(server_.mapping()->tab_registers);
        FillBlockA(server_.mapping()->tab_input_registers);
        server_.Start();
    }

    bool Send(const TxFrame& frame) {
        receiver_.link.receiveState = ReceiveState::RequestSent;
        return write(server_.master(), frame.data(), frame.size()) ==
               static_cast<ssize_t>(frame.size());
    }

    // Feeds what the server sends to the receive machine until `done` or a timeout.
    bool ReadUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        uint8_t buffer[256];
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            pollfd entry{server_.master(), POLLIN, 0};
            if (poll(&entry, 1, 50) > 0) {
                const ssize_t count = read(server_.master(), buffer, sizeof buffer);
                if (count > 0) {
                    receiver_.Feed(buffer, static_cast<size_t>(count));
                }
            }
        }
        return true;
    }

    bool ReadMeasurement(uint8_t function) {
        TxFrame request;
        BuildModbusRead(1, function, 0, 24, request);
        const size_t before = receiver_.events.published.size();
        return Send(request) &&
               ReadUntil([&] { return receiver_.events.published.size() > before; });
    }

    void ExpectBlockAValues() {
        const MeasurementRecord& record = receiver_.record;
        EXPECT_NEAR(record.acc[0], 1.234567, 1e-12);
        EXPECT_NEAR(record.acc[1], -0.5, 1e-12);
        EXPECT_NEAR(record.acc[2], 0.000001, 1e-15);
        EXPECT_NEAR(record.aux, 25.0, 1e-5);
        EXPECT_NEAR(record.fre[0], 12.5, 1e-5);
        EXPECT_NEAR(record.fre[1], 25.0, 1e-5);
        EXPECT_NEAR(record.fre[2], 50.0, 1e-5);
        EXPECT_NEAR(record.vel[0], 0.012345, 1e-12);
        EXPECT_NEAR(record.vel[1], 2.0, 1e-12);
        EXPECT_NEAR(record.vel[2], -0.000003, 1e-15);
        EXPECT_NEAR(record.disp[0], 0.0001, 1e-12);
        EXPECT_NEAR(record.disp[1], 0.5, 1e-12);
        EXPECT_EQ(record.disp[2], 0.0);
        EXPECT_EQ(receiver_.freSource, FreSource::Device);
    }

    LibmodbusServer server_;
    CoreReceiver receiver_{kModbus03, kVT5400, 1};
};

TEST_F(ModbusPeerTest, HoldingRegisterReadIsDecoded) {
    ASSERT_TRUE(ReadMeasurement(0x03));
    ExpectBlockAValues();
    EXPECT_EQ(receiver_.link.frameCount, 1);
    EXPECT_EQ(receiver_.link.missCount, 0);
}

TEST_F(ModbusPeerTest, InputRegisterReadIsDecoded) {
    receiver_.context.protocolIndex = kModbus04;
    ASSERT_TRUE(ReadMeasurement(0x04));
    ExpectBlockAValues();
}

TEST_F(ModbusPeerTest, WriteEchoIsAnAcknowledgement) {
    TxFrame write;
    BuildModbusWrite(1, kRegisterAddress, 5, write);
    ASSERT_TRUE(Send(write));
    ASSERT_TRUE(ReadUntil([&] { return receiver_.events.acknowledgements == 1; }));
    EXPECT_EQ(receiver_.link.receiveState, ReceiveState::Idle);
    EXPECT_EQ(receiver_.link.frameCount, 0);
    server_.Stop();
    EXPECT_EQ(server_.mapping()->tab_registers[kRegisterAddress], 5);
}

// Reading beyond the register map: libmodbus answers with exception 02, five bytes.
// The core takes them as one complete frame that is neither a measurement nor an
// acknowledgement, and the next reply is decoded as usual.
TEST_F(ModbusPeerTest, ExceptionReplyIsOneCompleteFrame) {
    TxFrame request;
    BuildModbusRead(1, 0x03, 200, 4, request);
    ASSERT_TRUE(Send(request));
    ASSERT_TRUE(ReadUntil([&] { return receiver_.link.receiveState == ReceiveState::Idle; }));
    EXPECT_EQ(receiver_.link.rxCount, 5u);
    EXPECT_EQ(receiver_.link.rxBuffer[1], 0x83);
    EXPECT_EQ(receiver_.link.rxBuffer[2], 0x02);
    EXPECT_EQ(receiver_.link.frameCount, 0);
    EXPECT_EQ(receiver_.link.missCount, 0);
    EXPECT_TRUE(receiver_.events.published.empty());
    EXPECT_EQ(receiver_.events.acknowledgements, 0);

    ASSERT_TRUE(ReadMeasurement(0x03));
    ExpectBlockAValues();
}

}  // namespace
}  // namespace velmora::simtest
