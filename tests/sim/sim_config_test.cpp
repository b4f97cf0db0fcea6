// Every configuration command: acknowledged as the tool expects, then really applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/modbus_frames.h"
#include "protocol/sensor_commands.h"
#include "protocol/sensor_types.h"
#include "protocol/tazu68_frames.h"
#include "sensor_client.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

// Each test runs a simulator process, configures it through the core's command builders and
// receiver, and checks the effect from two sides: the line the simulator logs and whether a later
// poll is answered. ConfiguredSensor holds both ends; Start must succeed before a command is sent,
// and the log line is awaited before the client changes its own address or line setting. The
// tables run the same steps for several protocols. Where no answer may come, kSilence is how long
// the client waits before the quiet counts.
constexpr milliseconds kSilence{300};

// A sensor in Answer-output and the tool's side of its line.
class ConfiguredSensor {
  public:
    // The model is fixed to VT5300, and no address is passed unless a test adds one, so client_'s
    // address 1 has to match the simulator's default.
    ConfiguredSensor(int protocol, std::vector<std::string> extra = {})
        : protocol_(protocol),
          sim_([&] {
              std::vector<std::string> arguments{"--protocol", kProtocolNames[protocol], "--model",
                                                 "VT5300"};
              arguments.insert(arguments.end(), extra.begin(), extra.end());
              return arguments;
          }()),
          client_(protocol, kVT5300, 1) {}

    bool Start() { return sim_.started() && client_.Open(sim_.link()); }

    // The command as the tool sends it: once with Tazu_68, twice with Modbus (each
    // write acknowledged by its echo).
    bool Configure(ConfigKind kind, uint8_t value) {
        TxFrame frame;
        if (!BuildPendingCommand(protocol_, kind, value, client_.receiver.context.busAddress,
                                 frame)) {
            return false;
        }
        const int writes = protocol_ == kTazu68 ? 1 : 2;
        // The count runs on over the client's whole life, so it is compared with its value before
        // this command. That lets StreamsAtTheNewRateAndStopsAtZero call Configure twice on one
        // sensor.
        const int before = client_.receiver.events.acknowledgements;
        for (int i = 0; i < writes; ++i) {
            if (!client_.Command(frame)) {
                return false;
            }
        }
        return client_.receiver.events.acknowledgements == before + writes;
    }

    bool Logged(const std::string& line) {
        return sim_.WaitForLine([&](const std::string& logged) { return logged == line; });
    }

    SimProcess& sim() { return sim_; }
    SensorClient& client() { return client_; }

  private:
    int protocol_;
    // Declared before client_, so it is constructed first and destroyed last: the client is gone
    // before the simulator process object is.
    SimProcess sim_;
    SensorClient client_;
};

// ---- New address: answered from the next request on, the old one ignored ----

struct AddressCase {
    const char* name;
    int protocol;
    uint8_t address;
};

const AddressCase kAddressCases[] = {
    {"Tazu_68", kTazu68, 7},
    {"Tazu_68_zero_through_FF", kTazu68, 0},
    {"Modbus03", kModbus03, 7},
    {"Modbus04", kModbus04, 254},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddressCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.name;
}

class SimAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(SimAddressTest, NewAddressAnsweredOldIgnored) {
    const AddressCase& c = GetParam();
    ConfiguredSensor sensor(c.protocol);
    ASSERT_TRUE(sensor.Start());
    ASSERT_TRUE(sensor.Configure(ConfigKind::Address, c.address));
    ASSERT_TRUE(sensor.Logged("change address " + std::to_string(c.address)));

    SensorClient& client = sensor.client();
    client.SetAddress(c.address);
    EXPECT_TRUE(client.Poll());
    client.SetAddress(1);
    EXPECT_FALSE(client.Poll(kSilence));
    // Silence alone could also mean a lost request. This line shows that the simulator received it
    // and turned it down for its address.
    EXPECT_TRUE(sensor.sim().WaitForLine(
        [](const std::string& line) { return StartsWith(line, "ignore address "); }));
}

INSTANTIATE_TEST_SUITE_P(Table, SimAddressTest, testing::ValuesIn(kAddressCases),
                         [](const testing::TestParamInfo<AddressCase>& info) {
                             // GoogleTest takes only ASCII letters, digits and underscores here,
                             // and each name must be unique within the table, which limits what
                             // the name field may hold.
                             return std::string(info.param.name);
                         });

// ---- New line setting: silent until the tool follows ----

struct LineCase {
    const char* name;
    int protocol;
    ConfigKind kind;
    uint8_t value;
    const char* change;
    int baud;
    char parity;
};

// Tazu_68 sends the index itself, 3 for 19200, while the Modbus registers have codes of their own:
// ModbusBaudValue(5) is accepted here, whereas a plain 5 is refused in kRejectCases.
const LineCase kLineCases[] = {
    {"Tazu_68_baud", kTazu68, ConfigKind::Baud, 3, "change baud 19200", 19200, 'N'},
    {"Modbus03_baud", kModbus03, ConfigKind::Baud, ModbusBaudValue(5), "change baud 115200", 115200,
     'N'},
    {"Modbus04_parity_odd", kModbus04, ConfigKind::Parity, ModbusParityValue(2), "change parity O",
     9600, 'O'},
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class SimLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SimLineTest, SilentUntilTheToolFollows) {
    const LineCase& c = GetParam();
    ConfiguredSensor sensor(c.protocol);
    ASSERT_TRUE(sensor.Start());
    ASSERT_TRUE(sensor.Configure(c.kind, c.value));
    ASSERT_TRUE(sensor.Logged(c.change));

    SensorClient& client = sensor.client();
    // The client still talks at 9600 N. Configure has already seen its acknowledgements at that
    // setting, so the sensor has to switch only after answering.
    EXPECT_FALSE(client.Poll(kSilence));
    EXPECT_TRUE(sensor.sim().WaitForLine(
        [](const std::string& line) { return StartsWith(line, "ignore line "); }));
    ASSERT_TRUE(client.SetLine(c.baud, c.parity));
    EXPECT_TRUE(client.Poll());
}

INSTANTIATE_TEST_SUITE_P(Table, SimLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

// A pseudo-terminal shows the odd-parity flag but not the parity-enable flag, so even
// parity and none look alike there; odd is told apart.
TEST(SimLineTest, EvenParityLooksLikeNoneOnAPseudoTerminal) {
    ConfiguredSensor sensor(kModbus03);
    ASSERT_TRUE(sensor.Start());
    ASSERT_TRUE(sensor.Configure(ConfigKind::Parity, ModbusParityValue(1)));
    ASSERT_TRUE(sensor.Logged("change parity E"));
    SensorClient& client = sensor.client();
    EXPECT_TRUE(client.Poll());
    ASSERT_TRUE(client.SetLine(9600, 'O'));
    EXPECT_FALSE(client.Poll(kSilence));
    ASSERT_TRUE(client.SetLine(9600, 'E'));
    EXPECT_TRUE(client.Poll());
}

// ---- Output rate: streaming at the new rate, and 0 back to Answer-output ----

struct RateCase {
    const char* name;
    int protocol;
    uint8_t index;
    const char* change;
};

const RateCase kRateCases[] = {
    {"Tazu_68_200Hz", kTazu68, 6, "change rate 200"},
    {"Modbus03_100Hz", kModbus03, 5, "change rate 100"},
    {"Modbus04_400Hz", kModbus04, 10, "change rate 400"},
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name;
}

class SimRateTest : public testing::TestWithParam<RateCase> {};

TEST_P(SimRateTest, StreamsAtTheNewRateAndStopsAtZero) {
    const RateCase& c = GetParam();
    ConfiguredSensor sensor(c.protocol);
    ASSERT_TRUE(sensor.Start());
    ASSERT_TRUE(sensor.Configure(ConfigKind::OutputRate, c.index));
    ASSERT_TRUE(sensor.Logged(c.change));
    SensorClient& client = sensor.client();
    // A reference, not a copy: the lambdas below watch the vector grow while ReadUntil feeds the
    // receiver.
    const auto& published = client.receiver.events.published;
    // No poll is sent, so 20 samples can only come from streaming. At 100 Hz, the slowest rate in
    // the table, they take 0.2 s of the 5 s allowed.
    ASSERT_TRUE(client.ReadUntil([&] { return published.size() >= 20; }, milliseconds{5000}));

    ASSERT_TRUE(sensor.Configure(ConfigKind::OutputRate, 0));
    ASSERT_TRUE(sensor.Logged("change rate 0"));
    // Frames sent before the rate change may still be on their way; they are read first, or they
    // would be taken for continued streaming.
    client.Drain(milliseconds{200});
    const size_t streamed = published.size();
    EXPECT_FALSE(client.ReadUntil([&] { return published.size() > streamed; }, kSilence));
}

INSTANTIATE_TEST_SUITE_P(Table, SimRateTest, testing::ValuesIn(kRateCases),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Single cases ----

TEST(SimCommandTest, TazuSaveIsAcknowledged) {
    ConfiguredSensor sensor(kTazu68);
    ASSERT_TRUE(sensor.Start());
    TxFrame frame;
    BuildSaveCommand(1, frame);
    ASSERT_TRUE(sensor.client().Command(frame));
    EXPECT_TRUE(sensor.Logged("change save"));
}

// One Modbus write is echoed but takes effect only when it comes again, so the tool's
// second write still reaches the sensor at its old address.
TEST(SimCommandTest, ModbusWriteTakesEffectWhenRepeated) {
    ConfiguredSensor sensor(kModbus03);
    ASSERT_TRUE(sensor.Start());
    SensorClient& client = sensor.client();
    TxFrame write;
    BuildModbusWrite(1, kRegisterAddress, 9, write);
    ASSERT_TRUE(client.Command(write));
    ASSERT_TRUE(sensor.Logged("pending register 17 9"));
    EXPECT_TRUE(client.Poll());
    // The very same frame again, still addressed to 1. Only now does the address change, so the
    // last poll, which also goes to 1, stays unanswered.
    ASSERT_TRUE(client.Command(write));
    ASSERT_TRUE(sensor.Logged("change address 9"));
    EXPECT_FALSE(client.Poll(kSilence));
}

// Values the sensor does not take: Tazu_68 answers with a non-zero status, Modbus with an
// exception reply; neither is an acknowledgement, nothing changes, and the next read
// is answered as before.
struct RejectCase {
    const char* name;
    int protocol;
    uint8_t command;  // Tazu_68 command or Modbus register
    uint8_t value;
    const char* reply;
};

// In a Tazu_68 reply the byte before the checksum is the status: 05+01+0b+01 = 12 in hex, with
// status 1. A Modbus exception repeats the function with its top bit set, 06 to 86, then gives a
// code, 03 for the value or 02 for the register, and the CRC.
const RejectCase kRejectCases[] = {
    {"Tazu_68_baud_index_7", kTazu68, 0x0B, 7, "tx 68 05 01 0b 01 12"},
    {"Tazu_68_rate_index_11", kTazu68, 0x0C, 11, "tx 68 05 01 0c 01 13"},
    {"Modbus_baud_value_5", kModbus03, kRegisterBaud, 5, "tx 01 86 03 02 61"},
    {"Modbus_unknown_register", kModbus03, 30, 1, "tx 01 86 02 c3 a1"},
};

void PrintTo(const RejectCase& c, std::ostream* out) {
    *out << c.name;
}

class SimRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(SimRejectTest, NotAcknowledgedNothingChanged) {
    const RejectCase& c = GetParam();
    ConfiguredSensor sensor(c.protocol);
    ASSERT_TRUE(sensor.Start());
    SensorClient& client = sensor.client();
    TxFrame frame;
    // RejectCase holds raw command and register numbers, so Configure, which takes a ConfigKind,
    // does not fit. The 5 is the Tazu_68 length: itself, address, command, value and checksum.
    if (c.protocol == kTazu68) {
        BuildTazu68Frame(1, {5, c.command}, c.value, frame);
    } else {
        BuildModbusWrite(1, c.command, c.value, frame);
    }
    // Send, because no acknowledgement is to come. The log line proves that the reply left, and
    // the drain then lets the receiver take it in before the counters are read.
    client.Send(frame);
    ASSERT_TRUE(sensor.Logged(c.reply));
    client.Drain(milliseconds{100});
    EXPECT_EQ(client.receiver.events.acknowledgements, 0);
    EXPECT_EQ(client.receiver.link.receiveState, ReceiveState::Idle);
    EXPECT_TRUE(client.Poll());
    const std::vector<std::string> lines = sensor.sim().LogLines();
    EXPECT_EQ(CountLines(lines, "change "), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, SimRejectTest, testing::ValuesIn(kRejectCases),
                         [](const testing::TestParamInfo<RejectCase>& info) {
                             return std::string(info.param.name);
                         });

// --ignore-config: a sensor that takes no command. Nothing is answered or changed, the
// command is logged, and reads are answered as before.
class SimIgnoreConfigTest : public testing::TestWithParam<int> {};

TEST_P(SimIgnoreConfigTest, NoAnswerNoChangeReadsAnswered) {
    const int protocol = GetParam();
    ConfiguredSensor sensor(protocol, {"--ignore-config"});
    ASSERT_TRUE(sensor.Start());
    SensorClient& client = sensor.client();
    TxFrame frame;
    if (protocol == kTazu68) {
        BuildSaveCommand(1, frame);
    } else {
        BuildModbusWrite(1, kRegisterAddress, 9, frame);
    }
    // Twice, because a Modbus write changes something only when repeated; after a single one the
    // missing change would prove nothing.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(client.Command(frame, kSilence));
    }
    EXPECT_TRUE(sensor.sim().WaitForLine(
        [](const std::string& line) { return StartsWith(line, "ignore config "); }));
    EXPECT_EQ(client.receiver.events.acknowledgements, 0);
    // Polls still go to address 1, so for Modbus an answer also shows that the write of address 9
    // was not applied.
    EXPECT_TRUE(client.Poll());
    EXPECT_EQ(CountLines(sensor.sim().LogLines(), "change "), 0u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, SimIgnoreConfigTest, testing::Values(kTazu68, kModbus03),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kProtocolNames[info.param]);
                         });

}  // namespace
}  // namespace velmora::simtest
