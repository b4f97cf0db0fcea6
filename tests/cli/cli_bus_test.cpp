// velmora-cli record on a bus of virtual sensors: each sensor into files of its own, one
// of them silent for a while, every reply of every sensor recorded.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_process.h"

namespace velmora::simtest {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Rows (lines that are not headers) of each recording file, by file name.
std::map<std::string, size_t> RowsByFile(const std::string& folder) {
    std::map<std::string, size_t> rows;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::string line;
        size_t count = 0;
        while (std::getline(file, line)) {
            count += StartsWith(line, "xAcc") ? 0 : 1;
        }
        rows[entry.path().filename().string()] = count;
    }
    return rows;
}

TEST(RecordBusTest, EachSensorItsOwnFileASilentOneResumes) {
    // Sensor 2 hears nothing from 1 s to 4 s: three missed replies make it silent, then it
    // is asked every 10 s, answers again, and its rows go on in the same file.
    SimProcess sim(
        {"--protocol", "Modbus03", "--model", "VT5300", "--sensors", "3", "--silent", "2:1-4"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    ProgramProcess record({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                           "--model", "VT5300", "--address", "1-3", "--out", out.File("data")});
    ASSERT_TRUE(WaitFor([&] { return Count(record.Err(), "address 2: answers again") == 1; },
                        milliseconds{30000}))
        << record.Err();
    ASSERT_TRUE(sim.WaitForLog(
        [](const auto& lines) {
            size_t sent = 0;
            for (const std::string& line : lines) {
                sent += StartsWith(line, "[2] tx ") ? 1 : 0;
            }
            return sent >= 40;
        },
        milliseconds{10000}));
    ASSERT_TRUE(sim.Freeze());
    ASSERT_TRUE(WaitUntilLineRead(sim.link(), milliseconds{300}, milliseconds{30000}));
    const std::vector<std::string> log = sim.LogLines();
    record.Signal(SIGTERM);
    EXPECT_EQ(record.WaitForExit(milliseconds{10000}), 0) << record.Err();
    kill(sim.pid(), SIGCONT);

    EXPECT_EQ(Count(record.Err(), "address 2: no answer, retrying every 10 s"), 1u) << record.Err();
    const std::map<std::string, size_t> rows = RowsByFile(out.File("data"));
    ASSERT_EQ(rows.size(), 3u);
    // The simulator logs a reply before it is on the line: the one under way at the freeze
    // may not have reached the recorder.
    size_t missing = 0;
    for (const auto& [file, count] : rows) {
        const std::string tag = file.substr(0, 11);  // "VT5300_A02_"
        ASSERT_EQ(tag.substr(0, 8), "VT5300_A") << file;
        const std::string address = std::to_string(std::stoi(tag.substr(8, 2)));
        size_t sent = 0;
        for (const std::string& line : log) {
            sent += StartsWith(line, "[" + address + "] tx ") ? 1 : 0;
        }
        EXPECT_LE(count, sent) << file << "\n" << record.Err();
        EXPECT_GE(count + 1, sent) << file << "\n" << record.Err();
        missing += sent - count;
        EXPECT_NE(record.Err().find("address " + address + ": " + std::to_string(count) +
                                    " rows: " + std::to_string(count) + " written, 0 lost"),
                  std::string::npos)
            << record.Err();
    }
    EXPECT_LE(missing, 1u) << record.Err();
}

}  // namespace
}  // namespace velmora::simtest
