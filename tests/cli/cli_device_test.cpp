// velmora-cli against the virtual sensor on pseudo-terminals: scan, read, record, set, and
// the exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim_process.h"

namespace velmora::simtest {
namespace {

using Json = nlohmann::json;

constexpr milliseconds kCliTimeout{30000};

RunResult Cli(const Args& arguments) {
    Args argv{VELMORA_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, kCliTimeout);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The 21 value texts of every frame the simulator sent, as `velmora-cli decode` gives them.
std::vector<std::string> DecodedSentFrames(const std::vector<std::string>& logLines,
                                           const Args& decodeOptions, const TempDir& dir) {
    std::ofstream traffic(dir.File("sent.txt"));
    for (const std::string& line : logLines) {
        if (StartsWith(line, "tx ")) {
            traffic << "Rx: " << line.substr(3) << "\n";
        }
    }
    traffic.close();
    const RunResult decoded = Cli(Cat(Cat({"decode"}, decodeOptions), {dir.File("sent.txt")}));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    return Lines(decoded.out);
}

// The rows of every recording file in `folder`, cut to their 21 value texts.
struct Recorded {
    std::vector<std::string> values;
    size_t headers = 0;
};
Recorded RecordedRows(const std::string& folder) {
    Recorded recorded;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        for (const std::string& line : Lines(text.str())) {
            if (StartsWith(line, "xAcc")) {
                ++recorded.headers;
                continue;
            }
            size_t cut = 0;
            for (int field = 0; field < 21 && cut != std::string::npos; ++field) {
                cut = line.find(',', cut + (field > 0 ? 1 : 0));
            }
            recorded.values.push_back(line.substr(0, cut));
        }
    }
    return recorded;
}

// A row of value texts without its frequency triple: "VT5100" and "VT5200" show the
// spectrum estimate there, which a replay of single frames does not have.
std::vector<std::string> WithoutFrequencies(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        size_t start = 0;
        for (int field = 0; field < 3; ++field) {
            start = row.find(',', start) + 1;
        }
        size_t end = start;
        for (int field = 0; field < 3; ++field) {
            end = row.find(',', end) + 1;
        }
        row.replace(start, end - start, "-,-,-,");
    }
    return rows;
}

// ---- scan ----

struct ScanCase {
    const char* name;
    Args sim;
    Args scan;
    const char* found;  // the JSON fields of the sensor found (all but "port")
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanTest : public testing::TestWithParam<ScanCase> {};

// Restricted ranges keep it short; the sensor sits at the second of every choice.
TEST_P(ScanTest, FindsTheSensorAndItsSettings) {
    const ScanCase& c = GetParam();
    SimProcess sim(c.sim);
    ASSERT_TRUE(sim.started());
    const RunResult result =
        Cli(Cat({"scan", "--port", sim.link(), "--json", "--turnaround", "100", "--baud", "9600",
                 "--baud", "38400", "--parity", "N", "--parity", "O"},
                c.scan));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Json list = Json::parse(result.out);
    ASSERT_EQ(list.size(), 1u) << result.out;
    Json expected = Json::parse(c.found);
    expected["port"] = sim.link();
    EXPECT_EQ(list[0], expected) << result.out;
    // Said on standard error as it was found.
    EXPECT_EQ(Count(result.err, "velmora-cli scan: found on " + sim.link() + ": "), 1u)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, ScanTest,
    testing::Values(
        ScanCase{"ModbusAnswer",
                 {"--protocol", "Modbus03", "--model", "VT5300", "--baud", "38400", "--parity", "O",
                  "--address", "12"},
                 {"--address", "11-12"},
                 R"({"baud": 38400, "parity": "O", "protocol": "Modbus03", "address": 12,
                     "model": "VT5300/VT5400", "mode": "Answer-output", "rate": 0})"},
        ScanCase{"TazuAnswer",
                 {"--protocol", "Tazu_68", "--model", "VT5100", "--baud", "38400", "--parity", "O",
                  "--address", "12"},
                 {"--address", "11-12", "--protocol", "tazu_68"},
                 R"({"baud": 38400, "parity": "O", "protocol": "Tazu_68", "address": 12,
                     "model": "VT5100", "mode": "Answer-output", "rate": 0})"},
        // Heard by listening, although its address is outside the range asked.
        ScanCase{"ModbusAuto",
                 {"--protocol", "Modbus04", "--model", "VT5200", "--baud", "38400", "--parity", "O",
                  "--address", "30", "--mode", "auto", "--rate", "50"},
                 {"--address", "1"},
                 R"({"baud": 38400, "parity": "O", "protocol": "Modbus04", "address": 30,
                     "model": "VT5100/VT5200", "mode": "Auto-output", "rate": 50})"},
        ScanCase{"TazuAuto",
                 {"--protocol", "Tazu_68", "--model", "VT5400", "--baud", "38400", "--parity", "O",
                  "--address", "9", "--mode", "auto", "--rate", "100"},
                 {"--address", "1"},
                 R"({"baud": 38400, "parity": "O", "protocol": "Tazu_68", "address": 9,
                     "model": "VT5400", "mode": "Auto-output", "rate": 100})"}),
    [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(ScanSilentTest, NothingFoundExitsWith3) {
    // A sensor at an address that is not asked, in Answer-output: nothing to hear.
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300", "--address", "40"});
    ASSERT_TRUE(sim.started());
    const RunResult result =
        Cli({"scan", "--port", sim.link(), "--baud", "9600", "--parity", "N", "--address", "1-3"});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("no sensor found (1 line settings on 1 port)"), std::string::npos)
        << result.err;
}

// A bus of six sensors, one sending by itself: --all lists every one, each said on
// standard error when it is found, before the scan ends. The replies of the others wait
// behind the sending sensor's frames, which must not be taken for them.
TEST(ScanBusTest, AllListsEverySensorOfTheBus) {
    SimProcess sim({"--baud", "19200", "--sensors", "3", "--sensor",
                    "5:protocol=Tazu_68,model=VT5100", "--sensor", "7:model=VT5100", "--sensor",
                    "9:protocol=Modbus04,mode=auto,rate=10"});
    ASSERT_TRUE(sim.started());
    ProgramProcess scan({VELMORA_CLI, "scan", "--port", sim.link(), "--all", "--json", "--baud",
                         "19200", "--parity", "N", "--address", "1-12", "--turnaround", "50"});
    ASSERT_TRUE(WaitFor([&] { return Count(scan.Err(), "found on") >= 1; }, milliseconds{10000}))
        << scan.Err();
    EXPECT_EQ(scan.WaitForExit(milliseconds{0}), -1) << "the first sensor was said at the end";
    ASSERT_EQ(scan.WaitForExit(kCliTimeout), 0) << scan.Err();
    std::set<std::string> listed;
    for (const Json& sensor : Json::parse(scan.Out())) {
        EXPECT_EQ(sensor["port"], sim.link());
        EXPECT_EQ(sensor["baud"], 19200);
        EXPECT_EQ(sensor["parity"], "N");
        listed.insert(sensor["protocol"].get<std::string>() + " " +
                      std::to_string(sensor["address"].get<int>()) + " " +
                      sensor["model"].get<std::string>() + " " + sensor["mode"].get<std::string>());
    }
    const std::set<std::string> expected = {
        "Modbus03 1 VT5300/VT5400 Answer-output", "Modbus03 2 VT5300/VT5400 Answer-output",
        "Modbus03 3 VT5300/VT5400 Answer-output", "Tazu_68 5 VT5100 Answer-output",
        "Modbus03 7 VT5100/VT5200 Answer-output", "Modbus04 9 VT5300/VT5400 Auto-output"};
    EXPECT_EQ(listed, expected) << scan.Out();
    EXPECT_EQ(Count(scan.Err(), "found on"), 6u) << scan.Err();
}

// A marginal line loses 30 % of the replies (seeded, so that a run repeats): the scan asks
// an address again before it moves on. With seed 11 the first reply is lost, with seed 1
// the first two.
TEST(ScanRetryTest, LostRepliesAreAskedForAgain) {
    struct Case {
        const char* seed;
        Args retries;
        int exitCode;
        size_t requests;
    } cases[] = {
        {"11", {"--retries", "0"}, 3, 1},  // asked once, as before: missed
        {"11", {}, 0, 2},                  // one more try by default
        {"1", {}, 3, 2},
        {"1", {"--retries", "2"}, 0, 3},
    };
    for (const Case& c : cases) {
        SimProcess sim(
            {"--protocol", "Modbus03", "--model", "VT5300", "--drop", "0.3", "--seed", c.seed});
        ASSERT_TRUE(sim.started());
        const RunResult result =
            Cli(Cat({"scan", "--port", sim.link(), "--baud", "9600", "--parity", "N", "--protocol",
                     "Modbus03", "--address", "1"},
                    c.retries));
        const std::string context = std::string("seed ") + c.seed + ": " + result.err;
        EXPECT_EQ(result.exitCode, c.exitCode) << context;
        EXPECT_EQ(CountLines(sim.LogLines(), "rx "), c.requests) << context;
    }
}

// As Qt leaves a pseudo-terminal at 9600 N: raw, parity errors ignored, reads return at
// once. From there, a kernel that keeps no parity flag on a pseudo-terminal refuses even
// parity when nothing else changes ("Invalid argument"); odd parity is taken.
void SetLineAsQtLeavesIt(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    settings.c_iflag = IGNPAR;
    settings.c_cflag &= ~(PARENB | PARODD);
    cfsetspeed(&settings, B9600);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
    close(fd);
}

bool KernelRefusesEvenParityAlone(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd, &settings);
    const termios before = settings;
    settings.c_cflag |= PARENB;
    const bool refused = tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINVAL;
    tcsetattr(fd, TCSANOW, &before);
    close(fd);
    return refused;
}

// A line setting the port cannot be set to is skipped; the scan goes on with the others
// and counts only the settings it really tried.
TEST(ScanSkipTest, ASettingThatCannotBeSetIsSkippedAlone) {
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300", "--baud", "9600", "--parity",
                    "O", "--address", "3"});
    ASSERT_TRUE(sim.started());
    const Args scan = {"scan",     "--port",    sim.link(), "--baud",    "9600",
                       "--parity", "E",         "--parity", "O",         "--protocol",
                       "Modbus03", "--address", "1-3",      "--retries", "0"};
    SetLineAsQtLeavesIt(sim.link());
    const bool refused = KernelRefusesEvenParityAlone(sim.link());
    const RunResult found = Cli(Cat(scan, {"--json"}));
    EXPECT_EQ(found.exitCode, 0) << found.err;
    const Json list = Json::parse(found.out);
    ASSERT_EQ(list.size(), 1u) << found.out;
    EXPECT_EQ(list[0]["address"], 3);
    EXPECT_EQ(list[0]["parity"], "O") << found.out;
    if (refused) {
        // Odd parity is reached although even parity, before it, could not be set.
        EXPECT_NE(found.err.find("cannot be set to 9600 E (skipped): Invalid argument"),
                  std::string::npos)
            << found.err;
    }

    // Nothing found: the summary counts the settings tried, not the skipped one.
    SetLineAsQtLeavesIt(sim.link());
    const RunResult none = Cli({"scan", "--port", sim.link(), "--baud", "9600", "--parity", "N",
                                "--parity", "E", "--protocol", "Modbus03", "--address", "1-2"});
    EXPECT_EQ(none.exitCode, 3) << none.err;
    const std::string summary = refused ? "no sensor found (1 line settings on 1 port; 1 could "
                                          "not be set)"
                                        : "no sensor found (2 line settings on 1 port)";
    EXPECT_NE(none.err.find(summary), std::string::npos) << none.err;
    if (!refused) {
        std::cout << "[ NOTE     ] this kernel takes even parity on a pseudo-terminal: no "
                     "setting was refused\n";
    }
}

// ---- read ----

struct ReadCase {
    const char* name;
    Args sensor;  // the simulator's options and read's alike
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadTest : public testing::TestWithParam<ReadCase> {};

// The values read are those of the frame the simulator sent, decoded as the window does.
TEST_P(ReadTest, ValuesMatchTheSimulatorsFrame) {
    const ReadCase& c = GetParam();
    SimProcess sim(Cat(c.sensor, {"--baud", "19200", "--address", "5"}));
    ASSERT_TRUE(sim.started());
    const Args sensor = Cat(c.sensor, {"--address", "5"});
    const RunResult read =
        Cli(Cat({"read", "--port", sim.link(), "--baud", "19200", "--format", "csv"}, sensor));
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::vector<std::string> lines = Lines(read.out);
    ASSERT_EQ(lines.size(), 2u) << read.out;
    EXPECT_TRUE(StartsWith(lines[0], "xAcc(g),yAcc(g),zAcc(g),xFre(HZ)")) << lines[0];
    TempDir dir;
    const std::vector<std::string> sent = DecodedSentFrames(sim.LogLines(), sensor, dir);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(lines[1], sent[0]);

    const RunResult table = Cli(Cat({"read", "--port", sim.link(), "--baud", "19200"}, sensor));
    EXPECT_EQ(table.exitCode, 0) << table.err;
    EXPECT_TRUE(StartsWith(Lines(table.out).at(1), "Acc(g)")) << table.out;

    // JSON: the same values as numbers, under the column names without their unit.
    const RunResult json =
        Cli(Cat({"read", "--port", sim.link(), "--baud", "19200", "--format", "json"}, sensor));
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json reading = Json::parse(json.out);
    EXPECT_EQ(reading["port"], sim.link());
    EXPECT_EQ(reading["protocol"], c.sensor[1]);
    EXPECT_EQ(reading["model"], c.sensor[3]);
    EXPECT_EQ(reading["address"], 5);
    EXPECT_EQ(reading["unit"], "g");
    const std::vector<std::string> sentNow = DecodedSentFrames(sim.LogLines(), sensor, dir);
    ASSERT_EQ(sentNow.size(), 3u);
    std::vector<std::string> names;
    std::istringstream header(lines[0]);
    for (std::string name; std::getline(header, name, ',');) {
        names.push_back(name.substr(0, name.find('(')));
    }
    std::istringstream row(sentNow[2]);
    ASSERT_EQ(reading["values"].size(), 21u) << json.out;
    for (size_t i = 0; i < 21; ++i) {
        std::string text;
        std::getline(row, text, ',');
        EXPECT_EQ(reading["values"][names[i]].get<double>(), std::stod(text)) << names[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ReadTest,
    testing::Values(ReadCase{"Tazu68", {"--protocol", "Tazu_68", "--model", "VT5300"}},
                    ReadCase{"Modbus03", {"--protocol", "Modbus03", "--model", "VT5400"}},
                    ReadCase{"Modbus04", {"--protocol", "Modbus04", "--model", "VT5100"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ReadNoAnswerTest, SaysWhatWasSentAndExitsWith3) {
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300", "--address", "2"});
    ASSERT_TRUE(sim.started());
    const RunResult read = Cli({"read", "--port", sim.link(), "--protocol", "Modbus03", "--model",
                                "VT5300", "--address", "3", "--timeout", "400"});
    EXPECT_EQ(read.exitCode, 3);
    EXPECT_NE(read.err.find("no valid reply from " + sim.link() +
                            " (9600 N, Modbus03, address 3) within 400 ms: sent 03 03 00 00 00 "
                            "18 44 22 "),
              std::string::npos)
        << read.err;
    EXPECT_NE(read.err.find("received nothing"), std::string::npos) << read.err;
}

// ---- record ----

struct RecordCase {
    const char* name;
    Args sim;     // the simulator's own options
    Args sensor;  // the simulator's, record's and decode's
    Args unit;    // record's and decode's
    Args record;  // record's own
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordTest : public testing::TestWithParam<RecordCase> {};

// The frames the sensor sent after the first request it received.
size_t FramesAfterFirstRequest(const std::vector<std::string>& log) {
    const auto request = std::find_if(
        log.begin(), log.end(), [](const std::string& line) { return StartsWith(line, "rx "); });
    return request == log.end() ? 0 : CountLines({request, log.end()}, "tx ");
}

std::string LogHead(const std::vector<std::string>& lines, size_t count) {
    return LogTail(
        {lines.begin(), lines.begin() + static_cast<long>(std::min(count, lines.size()))}, count);
}

// Every frame the sensor sent to the recorder becomes one row with the texts the window
// records; SIGTERM writes out every row and ends with 0.
TEST_P(RecordTest, RowsEqualTheFramesSentAndSigtermWritesThemOut) {
    const RecordCase& c = GetParam();
    SimProcess sim(Cat(c.sim, c.sensor));
    ASSERT_TRUE(sim.started());
    TempDir out;
    const Args decoding = Cat(c.sensor, c.unit);
    ProgramProcess record(
        Cat(Cat({VELMORA_CLI, "record", "--port", sim.link(), "--out", out.File("data")}, decoding),
            c.record));
    ASSERT_TRUE(sim.WaitForLog([](const auto& lines) { return CountLines(lines, "tx ") >= 150; },
                               milliseconds{10000}));
    ASSERT_TRUE(sim.Freeze());
    // The recorder has read what is on the line: it handles those bytes before the signal.
    ASSERT_TRUE(WaitUntilLineRead(sim.link(), milliseconds{300}, milliseconds{30000}));
    // What the sensor sent so far; once it runs again it answers requests still queued,
    // after the recorder has gone.
    const std::vector<std::string> log = sim.LogLines();
    record.Signal(SIGTERM);
    EXPECT_EQ(record.WaitForExit(milliseconds{10000}), 0) << record.Err();
    kill(sim.pid(), SIGCONT);

    const Recorded recorded = RecordedRows(out.File("data"));
    const std::vector<std::string> sent = DecodedSentFrames(log, decoding, out);
    EXPECT_EQ(recorded.headers, 1u);
    // Opening the port clears what came before, and a streaming sensor's first frames may
    // fall into that: the rows are the frames sent from some point on, and every frame
    // sent after the recorder's first request is among them.
    const size_t rows = recorded.values.size();
    const std::string context = record.Err() + "sensor log head:\n" + LogHead(log, 12) +
                                "sensor log tail:\n" + LogTail(log, 12);
    ASSERT_GE(rows, FramesAfterFirstRequest(log)) << context;
    ASSERT_LE(rows, sent.size()) << context;
    const std::vector<std::string> expected(sent.end() - static_cast<long>(rows), sent.end());
    EXPECT_EQ(WithoutFrequencies(recorded.values), WithoutFrequencies(expected)) << context;
    EXPECT_NE(record.Err().find(std::to_string(rows) + " rows"), std::string::npos) << record.Err();
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordTest,
                         testing::Values(RecordCase{"AutoOutput",
                                                    {"--mode", "auto", "--rate", "200"},
                                                    {"--protocol", "Modbus03", "--model", "VT5300"},
                                                    {},
                                                    {}},
                                         RecordCase{"AnswerOutput",
                                                    {},
                                                    {"--protocol", "Tazu_68", "--model", "VT5100"},
                                                    {"--unit", "m/s2"},
                                                    {"--poll", "5"}}),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             return info.param.name;
                         });

// The sensor killed twice during a recording and started again: one message when it goes,
// one when it is back, and the rows of every run of it recorded.
TEST(RecordLostPortTest, RowsResumeWithOneMessageEachTime) {
    const Args sensor = {"--protocol", "Modbus03", "--model", "VT5300"};
    const Args simArgs = Cat({"--mode", "auto", "--rate", "100"}, sensor);
    TempDir dir;
    const std::string link = dir.File("sensor");
    auto sim = std::make_unique<SimProcess>(simArgs, link);
    ASSERT_TRUE(sim->started());
    ProgramProcess record(
        Cat({VELMORA_CLI, "record", "--port", link, "--out", dir.File("data")}, sensor));
    std::vector<std::string> sentLines;
    const auto keepLog = [&] {
        for (const std::string& line : sim->LogLines()) {
            sentLines.push_back(line);
        }
    };
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(sim->WaitForLog(
            [](const auto& lines) { return CountLines(lines, "tx ") >= 30; }, milliseconds{10000}));
        ASSERT_TRUE(sim->Freeze());
        // Killing the sensor drops what is still on the line: the recorder reads it first.
        ASSERT_TRUE(WaitUntilLineRead(link, milliseconds{300}, milliseconds{30000}));
        keepLog();
        sim->Stop(SIGKILL);
        ASSERT_TRUE(WaitFor([&] { return Count(record.Err(), "went away") == size_t(round); },
                            milliseconds{5000}))
            << record.Err();
        sim = std::make_unique<SimProcess>(simArgs, link);
        ASSERT_TRUE(sim->started());
        ASSERT_TRUE(WaitFor([&] { return Count(record.Err(), "is back") == size_t(round); },
                            milliseconds{5000}))
            << record.Err();
    }
    ASSERT_TRUE(sim->WaitForLog([](const auto& lines) { return CountLines(lines, "tx ") >= 30; },
                                milliseconds{10000}));
    ASSERT_TRUE(sim->Freeze());
    ASSERT_TRUE(WaitUntilLineRead(link, milliseconds{300}, milliseconds{30000}));
    keepLog();
    record.Signal(SIGTERM);
    EXPECT_EQ(record.WaitForExit(milliseconds{10000}), 0) << record.Err();
    EXPECT_EQ(Count(record.Err(), "went away"), 2u) << record.Err();
    EXPECT_EQ(Count(record.Err(), "is back"), 2u) << record.Err();
    const std::vector<std::string> sent = DecodedSentFrames(sentLines, sensor, dir);
    EXPECT_EQ(RecordedRows(dir.File("data")).values, sent);
}

// ---- set ----

struct SetCase {
    const char* name;
    Args sensor;
    Args set;
    const char* change;  // the simulator's log line of the change
    Args readAfter;      // how read reaches the sensor afterwards
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class SetTest : public testing::TestWithParam<SetCase> {};

TEST_P(SetTest, ChangeThenReadAtTheNewSetting) {
    const SetCase& c = GetParam();
    SimProcess sim(c.sensor);
    ASSERT_TRUE(sim.started());
    const RunResult set = Cli(Cat(Cat(Cat({"set"}, c.set), {"--port", sim.link()}), c.sensor));
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("acknowledged"), std::string::npos) << set.out;
    EXPECT_TRUE(sim.WaitForLine([&](const std::string& line) { return line == c.change; }));
    const RunResult read = Cli(Cat(Cat({"read", "--port", sim.link()}, c.sensor), c.readAfter));
    EXPECT_EQ(read.exitCode, 0) << read.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, SetTest,
                         testing::Values(SetCase{"ModbusAddress",
                                                 {"--protocol", "Modbus03", "--model", "VT5300"},
                                                 {"address", "7"},
                                                 "change address 7",
                                                 {"--address", "7"}},
                                         SetCase{"TazuBaud",
                                                 {"--protocol", "Tazu_68", "--model", "VT5400"},
                                                 {"baud", "19200"},
                                                 "change baud 19200",
                                                 {"--baud", "19200"}},
                                         SetCase{"ModbusParity",
                                                 {"--protocol", "Modbus04", "--model", "VT5100"},
                                                 {"parity", "O"},
                                                 "change parity O",
                                                 {"--parity", "O"}}),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             return info.param.name;
                         });

// ---- ports ----

// A path with a slash is a path from the working folder ("c1/sensor"); a bare name is a
// device under /dev.
TEST(PortPathTest, RelativePathsAndNamesUnderDev) {
    const Args sensor = {"--protocol", "Modbus03", "--model", "VT5300"};
    TempDir dir;
    std::filesystem::create_directory(dir.File("c1"));
    SimProcess relative(sensor, dir.File("c1/sensor"));
    ASSERT_TRUE(relative.started());
    std::string readHere = "cd '" + dir.path() + "' && exec " + VELMORA_CLI + " read";
    for (const std::string& argument : sensor) {
        readHere += " " + argument;
    }
    const RunResult fromFolder =
        RunProgram({"/bin/sh", "-c", readHere + " --port c1/sensor"}, kCliTimeout);
    EXPECT_EQ(fromFolder.exitCode, 0) << fromFolder.err;

    // Under /dev: needs a folder we may write to, as root in the test machine.
    const std::string name = "velmora-test-" + std::to_string(getpid());
    if (access("/dev", W_OK) != 0) {
        GTEST_SKIP() << "/dev is not writable: a name under /dev is not tried";
    }
    SimProcess underDev(sensor, "/dev/" + name);
    ASSERT_TRUE(underDev.started());
    const RunResult byName =
        RunProgram({"/bin/sh", "-c", readHere + " --port " + name}, kCliTimeout);
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
}

// Every command that opens a port says why it cannot: a port another program holds is
// "in use by another program"; without the right to it, the message names "dialout".
TEST(PortFailureTest, InUseAndPermissionDeniedInEveryCommand) {
    const Args sensor = {"--protocol", "Modbus03", "--model", "VT5300"};
    SimProcess sim(sensor);
    ASSERT_TRUE(sim.started());
    TempDir out;
    const std::vector<Args> commands = {
        {"scan", "--port", sim.link(), "--baud", "9600", "--parity", "N", "--address", "2"},
        Cat({"read", "--port", sim.link()}, sensor),
        Cat({"set", "address", "2", "--port", sim.link()}, sensor),
        Cat({"record", "--port", sim.link(), "--out", out.path()}, sensor),
    };
    {
        // Holds the port: asks a silent address for four seconds.
        ProgramProcess holder(
            Cat({VELMORA_CLI, "read", "--port", sim.link(), "--address", "9", "--timeout", "4000"},
                sensor));
        ASSERT_TRUE(sim.WaitForLine([](const std::string& line) { return line == "peer open"; }));
        for (const Args& command : commands) {
            const RunResult result = Cli(command);
            EXPECT_EQ(result.exitCode, 4) << command[0] << ": " << result.err;
            EXPECT_NE(result.err.find("cannot open " + sim.link() + ": in use by another program"),
                      std::string::npos)
                << command[0] << ": " << result.err;
        }
        holder.Signal(SIGTERM);
    }
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "not root, or no setpriv: the permission message is not tried";
    }
    const std::string device = std::filesystem::read_symlink(sim.link()).string();
    for (Args command : commands) {
        std::replace(command.begin(), command.end(), sim.link(), device);
        const RunResult result = RunProgram(Cat({"/usr/bin/setpriv", "--reuid=65534",
                                                 "--regid=65534", "--clear-groups", VELMORA_CLI},
                                                command),
                                            kCliTimeout);
        EXPECT_EQ(result.exitCode, 4) << command[0] << ": " << result.err;
        EXPECT_NE(result.err.find("permission denied; serial devices belong to the group "
                                  "\"dialout\""),
                  std::string::npos)
            << command[0] << ": " << result.err;
    }
}

// ---- arguments ----

TEST(CliArgumentsTest, ExitCodesAndMessages) {
    const Args sensor = {"--protocol", "Modbus03", "--model", "VT5300"};
    struct Case {
        Args arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {Cat({"read"}, sensor), 2, "--port is required"},
        {{"read", "--port", "/dev/null", "--model", "VT5300"}, 2, "--protocol is required"},
        {Cat({"read", "--port", "/dev/null", "--baud", "1234"}, sensor), 2, "bad baud rate '1234'"},
        {Cat({"read", "--port", "/dev/null", "--format", "xml"}, sensor), 2,
         "unknown format 'xml'"},
        {{"scan", "--address", "255"}, 2, "bad address '255'"},
        {{"scan", "--address", "7-300"}, 2, "bad address '7-300'"},
        {{"scan", "--retries", "10"}, 2, "bad retries '10'"},
        {Cat({"read", "--port", "/dev/null", "--address", "255"}, sensor), 2,
         "bad address '255' (0 to 254)"},
        {Cat({"set", "--port", "/dev/null"}, sensor), 2,
         "what to set is missing (baud, rate, address, parity or save)"},
        {Cat({"set", "baud", "--port", "/dev/null"}, sensor), 2, "baud needs a value"},
        {Cat({"set", "address", "255", "--port", "/dev/null"}, sensor), 2, "bad address '255'"},
        // Names in any case; addresses outside Modbus's 1 to 247 are warned of, not refused.
        {{"read", "--port", "/nonexistent/tty", "--protocol", "modbus03", "--model", "vt5300"},
         4,
         "cannot open /nonexistent/tty: no such device"},
        {Cat({"read", "--port", "/nonexistent/tty", "--address", "0"}, sensor), 4,
         "warning: address 0 is the Modbus broadcast"},
        {Cat({"set", "address", "250", "--port", "/nonexistent/tty"}, sensor), 4,
         "warning: the new address 250 is outside Modbus's 1 to 247"},
        {{"scan", "--port", "/nonexistent/tty", "--address", "240-254"},
         4,
         "warning: 7 of the addresses asked are outside Modbus's 1 to 247"},
        {{"read", "--port", "/nonexistent/tty", "--protocol", "Tazu_68", "--model", "VT5100",
          "--address", "0"},
         4,
         "cannot open"},
        {{"scan", "--parity", "X"}, 2, "bad parity 'X'"},
        {{"scan", "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {Cat({"record", "--port", "/dev/null"}, sensor), 2, "--out is required"},
        {Cat({"record", "--port", "/dev/null", "--out", "/tmp", "--duration", "-1"}, sensor), 2,
         "bad duration '-1'"},
        {Cat({"set", "baud", "1234", "--port", "/dev/null"}, sensor), 2, "bad baud rate '1234'"},
        {Cat({"set", "save", "--port", "/dev/null"}, sensor), 2, "save is a Tazu_68 command"},
        {{"set", "parity", "O", "--port", "/dev/null", "--protocol", "Tazu_68", "--model",
          "VT5100"},
         2,
         "the parity is set with Modbus only"},
        {Cat({"set", "volume", "3", "--port", "/dev/null"}, sensor), 2, "cannot set 'volume'"},
        {Cat({"read", "--port", "/nonexistent/tty"}, sensor), 4, "cannot open /nonexistent/tty: "},
        {Cat({"record", "--port", "/nonexistent/tty", "--out", "/tmp"}, sensor), 4,
         "cannot open /nonexistent/tty: "},
        {Cat({"set", "rate", "100", "--port", "/nonexistent/tty"}, sensor), 4,
         "cannot open /nonexistent/tty: "},
        {{"scan", "--port", "/nonexistent/tty"}, 4, "no port could be opened"},
        {{"replay"}, 2, "unknown command 'replay'"},
    };
    for (const Case& c : cases) {
        const RunResult result = Cli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << ": " << result.err;
    }
    // Help fits a terminal of 80 columns.
    const auto longLines = [](const std::string& text) {
        std::string found;
        for (const std::string& line : Lines(text)) {
            found += line.size() > 80 ? line + "\n" : "";
        }
        return found;
    };
    for (const char* command : {"scan", "read", "record", "set", "decode", "analyze"}) {
        const RunResult help = Cli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_TRUE(StartsWith(help.out, std::string("Usage: velmora-cli ") + command)) << help.out;
        EXPECT_NE(help.out.find("Exit status:"), std::string::npos) << command;
        EXPECT_EQ(longLines(help.out), "") << command;
    }
    const RunResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("record   record measurements"), std::string::npos) << help.out;
    EXPECT_EQ(longLines(help.out), "");
}

}  // namespace
}  // namespace velmora::simtest
