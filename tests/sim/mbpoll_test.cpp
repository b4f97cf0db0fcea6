// mbpoll, a Modbus master we did not write, reads and writes the simulator's registers:
// the simulator speaks standard Modbus RTU.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "sim_process.h"

namespace velmora::simtest {
namespace {

class MbpollTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (std::string(MBPOLL_PATH).empty()) {
            GTEST_SKIP() << "mbpoll is not installed";
        }
        ASSERT_TRUE(sim_.started());
    }

    // mbpoll once against the simulator: RTU, 9600 8N1, registers counted from 0.
    RunResult Mbpoll(const std::vector<std::string>& options, const std::string& address = "1") {
        // -0 counts registers from 0, -1 polls once and -o waits 0.5 s for a reply. The caller's
        // options go last because they end with the device and, for a write, the value.
        std::vector<std::string> argv{MBPOLL_PATH, "-m",   "rtu", "-a", address, "-b", "9600",
                                      "-P",        "none", "-0",  "-1", "-o",    "0.5"};
        argv.insert(argv.end(), options.begin(), options.end());
        return RunProgram(argv, milliseconds{10000});
    }

    // The register values mbpoll printed ("[3]: 	0x00FF").
    static std::vector<unsigned> PrintedRegisters(const std::string& out) {
        std::vector<unsigned> values;
        // Matches hexadecimal output only, so reads must ask for the ":hex" format; "[3]: 0x00FF"
        // gives 255.
        const std::regex line(R"(\[\d+\]:\s+0x([0-9A-Fa-f]{4}))");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line);
             it != std::sregex_iterator(); ++it) {
            values.push_back(std::stoul((*it)[1].str(), nullptr, 16));
        }
        return values;
    }

    // The registers of the simulator's last reply, from its log.
    std::vector<unsigned> LoggedRegisters() {
        // Each "tx" line replaces the one before, which leaves the last; with none the result is
        // empty.
        std::vector<uint8_t> reply;
        for (const std::string& line : sim_.LogLines()) {
            if (StartsWith(line, "tx ")) {
                reply = LineBytes(line, "tx ");
            }
        }
        std::vector<unsigned> values;
        // Skips address, function and byte count, and stops before the two CRC bytes. A reply of
        // 24 registers has 3 + 48 + 2 = 53 bytes, so the last pair starts at 49.
        for (size_t i = 3; i + 3 < reply.size(); i += 2) {
            values.push_back(reply[i] << 8 | reply[i + 1]);
        }
        return values;
    }

    // Made anew for each test, so an address changed in one does not carry over to the next.
    SimProcess sim_{{"--protocol", "Modbus03", "--model", "VT5300"}};
};

TEST_F(MbpollTest, ReadsHoldingRegisters) {
    const RunResult result = Mbpoll({"-t", "4:hex", "-r", "0", "-c", "24", sim_.link()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<unsigned> printed = PrintedRegisters(result.out);
    // Checked before the comparison, as two empty lists would also be equal.
    ASSERT_EQ(printed.size(), 24u) << result.out;
    EXPECT_EQ(printed, LoggedRegisters());
    // 24 registers are 00 18 in the request; the CRC after them is not compared.
    EXPECT_TRUE(sim_.WaitForLine(
        [](const std::string& line) { return StartsWith(line, "rx 01 03 00 00 00 18 "); }));
}

TEST_F(MbpollTest, ReadsInputRegisters) {
    // Input registers go out as function 04, which the simulator must answer although it was
    // started with Modbus03.
    const RunResult result = Mbpoll({"-t", "3:hex", "-r", "2", "-c", "6", sim_.link()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<unsigned> printed = PrintedRegisters(result.out);
    ASSERT_EQ(printed.size(), 6u) << result.out;
    EXPECT_EQ(printed, LoggedRegisters());
    EXPECT_TRUE(sim_.WaitForLine(
        [](const std::string& line) { return StartsWith(line, "rx 01 04 00 02 00 06 "); }));
}

// Registers 17 (address), 18 (baud code) and 19 (output-rate index) take a write and
// echo it; values that keep the sensor where it is, so it stays reachable.
TEST_F(MbpollTest, WritesConfigurationRegisters) {
    // 161 is the a1 in the second echo below, and registers 17 to 19 are 11 to 13.
    const std::vector<std::pair<std::string, std::string>> writes{
        {"17", "1"}, {"18", "161"}, {"19", "0"}};
    for (const auto& [reg, value] : writes) {
        const RunResult result = Mbpoll({"-t", "4", "-r", reg, sim_.link(), value});
        EXPECT_EQ(result.exitCode, 0) << reg << ": " << result.out << result.err;
    }
    const std::vector<std::string> lines = sim_.LogLines();
    for (const char* echo : {"01 06 00 11 00 01", "01 06 00 12 00 a1", "01 06 00 13 00 00"}) {
        // Exactly one request and one equal reply: neither a retry nor a second answer passes.
        EXPECT_EQ(CountLines(lines, std::string("rx ") + echo), 1u) << echo;
        EXPECT_EQ(CountLines(lines, std::string("tx ") + echo), 1u) << echo;
    }
}

TEST_F(MbpollTest, AddressWrittenTwiceMovesTheSensor) {
    // Both writes go to address 1 and must succeed, so the first alone must not move the sensor.
    for (int i = 0; i < 2; ++i) {
        const RunResult result = Mbpoll({"-t", "4", "-r", "17", sim_.link(), "7"});
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    }
    EXPECT_EQ(Mbpoll({"-t", "4", "-r", "0", "-c", "2", sim_.link()}, "7").exitCode, 0);
    // The old address must have gone quiet, not just the new one begun to answer.
    EXPECT_NE(Mbpoll({"-t", "4", "-r", "0", "-c", "2", sim_.link()}, "1").exitCode, 0);
}

TEST_F(MbpollTest, BadValueGetsAnExceptionReply) {
    const RunResult result = Mbpoll({"-t", "4", "-r", "18", sim_.link(), "5"});
    // A timeout would fail as well; the message shows that an exception reply came back. Both
    // streams are searched, so it does not matter which one mbpoll prints it to.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE((result.out + result.err).find("Illegal data value"), std::string::npos)
        << result.out << result.err;
}

}  // namespace
}  // namespace velmora::simtest
