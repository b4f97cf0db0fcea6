// The command line, the link and how the simulator stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim_process.h"

namespace velmora::simtest {
namespace {

// Gives an empty string when readlink fails, as for a missing path or a plain file. readlink
// writes no terminator, so the string is built from the returned length, at most 255 characters.
std::string LinkTarget(const std::string& path) {
    char buffer[256] = {};
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, length) : std::string();
}

// Uses lstat, which looks at the link itself: a link whose target has gone still counts as
// existing. With stat, a link left behind by a stopped simulator could pass for a removed one.
bool PathExists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// One command line the simulator has to refuse. The argument "L" stands for a link path that the
// test fills in, since the temporary directory is known only at run time.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

// Apart from the first two rows, which are about the link option itself, the rows give a link so
// that the refusal comes from the other arguments. Some faults lie only in a combination: address
// 250 with 6 sensors would reach 255, one beyond 254. The names become test names, so they must be
// unique and consist of letters, digits and underscores.
const BadArguments kBadArguments[] = {
    {"no_link", {}},
    {"link_without_value", {"--link"}},
    {"unknown_option", {"--link", "L", "--speed", "3"}},
    {"stray_argument", {"--link", "L", "extra"}},
    {"protocol", {"--link", "L", "--protocol", "Modbus05"}},
    {"model", {"--link", "L", "--model", "VT5500"}},
    {"layout_unknown", {"--link", "L", "--layout", "blockD"}},
    {"layout_not_for_protocol", {"--link", "L", "--protocol", "Modbus03", "--layout", "blockC"}},
    {"layout_not_for_model", {"--link", "L", "--model", "VT5100", "--layout", "blockA-lead"}},
    {"address_255", {"--link", "L", "--address", "255"}},
    {"address_text", {"--link", "L", "--address", "one"}},
    {"mode", {"--link", "L", "--mode", "push"}},
    {"rate_zero", {"--link", "L", "--rate", "0"}},
    {"rate_too_high", {"--link", "L", "--rate", "5000"}},
    {"signal_axis", {"--link", "L", "--signal", "w=1:1"}},
    {"signal_no_amplitude", {"--link", "L", "--signal", "x=10"}},
    {"signal_negative", {"--link", "L", "--signal", "x=-1:1"}},
    {"probability_above_one", {"--link", "L", "--bad-checksum", "1.5"}},
    {"probability_negative", {"--link", "L", "--drop", "-0.1"}},
    {"probability_text", {"--link", "L", "--garbage", "often"}},
    {"chunks", {"--link", "L", "--chunks", "halves"}},
    {"baud", {"--link", "L", "--baud", "1234"}},
    {"parity", {"--link", "L", "--parity", "M"}},
    {"duration", {"--link", "L", "--duration", "0"}},
    {"seed", {"--link", "L", "--seed", "-4"}},
    {"sensors_zero", {"--link", "L", "--sensors", "0"}},
    {"sensors_beyond_254", {"--link", "L", "--address", "250", "--sensors", "6"}},
    {"sensor_address", {"--link", "L", "--sensor", "300:model=VT5400"}},
    {"sensor_unknown_key", {"--link", "L", "--sensor", "2:colour=red"}},
    {"sensor_bad_model", {"--link", "L", "--sensor", "2:model=VT9"}},
    {"sensor_item_without_value", {"--link", "L", "--sensor", "2:model"}},
    {"sensor_twice", {"--link", "L", "--sensor", "2", "--sensor", "2:mode=auto"}},
    {"sensor_layout_not_for_model",
     {"--link", "L", "--sensors", "2", "--sensor", "2:model=VT5100,layout=blockB"}},
    {"bus_at_address_0", {"--link", "L", "--address", "0", "--sensors", "2"}},
    {"silent_nobody_there", {"--link", "L", "--sensors", "2", "--silent", "3:1-2"}},
    {"silent_backwards", {"--link", "L", "--silent", "1:2-1"}},
    {"drift_two_fields", {"--link", "L", "--drift", "300:0.3"}},
    {"drift_zero_period", {"--link", "L", "--drift", "0:0.3:1"}},
    {"turnaround_negative", {"--link", "L", "--turnaround", "-1"}},
    {"line_time", {"--link", "L", "--line-time", "fast"}},
    {"chunks_on_a_timed_line", {"--link", "L", "--sensors", "2", "--chunks", "bytes"}},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// bytes of the struct.
void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class SimCliBadArgumentsTest : public testing::TestWithParam<BadArguments> {};

TEST_P(SimCliBadArgumentsTest, ExitCodeTwoWithAMessage) {
    TempDir dir;
    std::vector<std::string> argv{SimPath()};
    for (const std::string& argument : GetParam().arguments) {
        // Only an argument that is exactly "L" is replaced; all others reach the simulator as
        // written in the table.
        argv.push_back(argument == "L" ? dir.File("link") : argument);
    }
    const RunResult result = RunProgram(argv, milliseconds{5000});
    // A bad command line gives 2; a link path that cannot be used gives 1, as
    // AnythingButALinkIsLeftAlone expects.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(StartsWith(result.err, "velmora-sim: ")) << result.err;
    EXPECT_TRUE(result.out.empty());
    struct stat status {};
    // lstat has to fail here: a refused command line leaves no link behind.
    EXPECT_NE(lstat(dir.File("link").c_str(), &status), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SimCliBadArgumentsTest, testing::ValuesIn(kBadArguments),
                         [](const testing::TestParamInfo<BadArguments>& info) {
                             return std::string(info.param.name);
                         });

TEST(SimCliTest, HelpListsTheOptions) {
    const RunResult result = RunProgram({SimPath(), "--help"}, milliseconds{5000});
    EXPECT_EQ(result.exitCode, 0);
    // Kept by hand: a new option is checked in the help text only once it is added here.
    for (const char* option :
         {"--link",   "--protocol", "--model",        "--layout",    "--address",   "--mode",
          "--rate",   "--signal",   "--bad-checksum", "--drop",      "--garbage",   "--chunks",
          "--baud",   "--parity",   "--duration",     "--log",       "--seed",      "--sensors",
          "--sensor", "--silent",   "--drift",        "--line-time", "--turnaround"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;  // fits a terminal
    }
}

// The parameter is the number of the signal that stops the simulator.
class SimStopTest : public testing::TestWithParam<int> {};

TEST_P(SimStopTest, SignalRemovesTheLinkAndExitsCleanly) {
    SimProcess sim({});
    ASSERT_TRUE(sim.started());
    // Has to be read while the simulator runs, because stopping it takes the link away.
    EXPECT_TRUE(StartsWith(LinkTarget(sim.link()), "/dev/pts/"));
    // Zero means the signal was handled and the run ended in order, not that the signal killed the
    // process.
    EXPECT_EQ(sim.Stop(GetParam()), 0);
    EXPECT_FALSE(PathExists(sim.link()));
    // The last line names the reason for the stop, "stop signal" here and "stop duration" when the
    // time ran out, so it also shows that nothing is logged afterwards.
    EXPECT_EQ(sim.LogLines().back(), "stop signal");
}

INSTANTIATE_TEST_SUITE_P(Signals, SimStopTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// No signal is sent: the simulator has to end by itself and still remove its link. The five
// seconds only bound the wait.
TEST(SimCliTest, DurationEndsTheRun) {
    SimProcess sim({"--duration", "0.3", "--mode", "auto"});
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.WaitForExit(milliseconds{5000}), 0);
    EXPECT_FALSE(PathExists(sim.link()));
    EXPECT_EQ(sim.LogLines().back(), "stop duration");
}

TEST(SimCliTest, StaleLinkIsReplaced) {
    TempDir dir;
    const std::string link = dir.File("sensor");
    // symlink does not need its target to exist, so this plants a dangling link like one left by a
    // run that could not tidy up.
    ASSERT_EQ(symlink("/dev/pts/no-such-device", link.c_str()), 0);
    SimProcess sim({}, link);
    ASSERT_TRUE(sim.started());
    EXPECT_TRUE(StartsWith(LinkTarget(link), "/dev/pts/"));
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    // The link that took the stale one's place is removed at the stop like any other.
    EXPECT_FALSE(PathExists(link));
}

TEST(SimCliTest, AnythingButALinkIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.File("sensor");
    // The temporary stream is destroyed at the end of this statement, so the text is written and
    // the file closed before the simulator starts.
    std::ofstream(path) << "keep";
    const RunResult result = RunProgram({SimPath(), "--link", path}, milliseconds{5000});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("not a symbolic link"), std::string::npos);
    std::ifstream in(path);
    std::string text;
    in >> text;
    // Shows that the file was neither replaced nor emptied; had it gone, the read would fail and
    // text would stay empty.
    EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace velmora::simtest
