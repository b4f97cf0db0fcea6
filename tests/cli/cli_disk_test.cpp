// velmora-cli record on a full disk: the summary counts the rows written and lost, names
// only files that exist, and the exit code follows what was lost.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "record/record_test_support.h"
#include "sim_process.h"

namespace velmora::simtest {
namespace {

// Records from a simulated device into a 256 KiB tmpfs until it is full, then checks the summary
// on standard error against the folder itself. RowsInFolder does the independent count: getline
// strips the '\n', so a complete row still ends in '\r', while a row cut before its '\r', an empty
// line or an "xAcc" header adds nothing.
size_t RowsInFolder(const std::string& folder) {
    size_t rows = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            rows += (!StartsWith(line, "xAcc") && !line.empty() && line.back() == '\r') ? 1 : 0;
        }
    }
    return rows;
}

TEST(RecordDiskTest, FullDiskSummaryCountsWhatWasWrittenAndLost) {
    TempDir out;
    const std::string folder = out.File("small");
    std::filesystem::create_directories(folder);
    // Declared after `out`, so its destructor runs before that of `out`, which holds the mount
    // point.
    test::TmpfsMount mount;
    std::string why;
    if (!mount.Mount(folder, "size=256k", false, &why)) {
        GTEST_SKIP() << why << " (a full disk needs root to mount a small tmpfs)";
    }
    SimProcess sim(
        {"--protocol", "Modbus03", "--model", "VT5300", "--mode", "auto", "--rate", "1000"});
    ASSERT_TRUE(sim.started());
    ProgramProcess record({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                           "--model", "VT5300", "--out", folder, "--duration", "7"});
    EXPECT_EQ(record.WaitForExit(milliseconds{30000}), 5) << record.Err();
    // Kept in a named string because `summary` stores iterators into it; matching a temporary
    // would leave them dangling.
    const std::string err = record.Err();
    EXPECT_NE(err.find("cannot be saved"), std::string::npos) << err;
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(
        err, summary,
        std::regex(R"((\d+) rows: (\d+) written, (\d+) lost; miscount: \d+; files: (\S+))")))
        << err;
    const size_t rows = std::stoul(summary[1]);
    const size_t written = std::stoul(summary[2]);
    const size_t lost = std::stoul(summary[3]);
    EXPECT_GT(rows, 3000u) << err;
    EXPECT_EQ(written + lost, rows) << err;
    EXPECT_GT(lost, 0u) << err;
    // Rows accepted but never stored must count as lost, or this comparison fails.
    EXPECT_EQ(RowsInFolder(folder), written) << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(summary[4].str())) << err;
}

}  // namespace
}  // namespace velmora::simtest
