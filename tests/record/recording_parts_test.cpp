// A recording rotated by the recorder into several files opens as one; files that are not
// the parts of one recording are refused with the reason.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/csv_recorder.h"
#include "record/csv_row.h"
#include "record/record_file_path.h"
#include "record/recording_parts.h"
#include "record/recording_reader.h"
#include "record_test_support.h"
#include "recording_samples.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LocalTime;
using test::SineRows;
using test::TempFolder;
using test::WriteFile;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path().string());
    }
    // Directory order is unspecified. Names of one model differ only in their fixed-width time, so
    // sorting by name is sorting by time.
    std::sort(files.begin(), files.end());
    return files;
}

// Counts line ends and takes one off for each header, found by its "xAcc" column: a header and 100
// rows give 101 - 1 = 100. A row still being written is not counted until its line end is there.
std::size_t RowsIn(const std::string& folder) {
    std::size_t rows = 0;
    for (const std::string& file : FilesIn(folder)) {
        const std::string text = test::ReadFile(file);
        rows += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        for (std::size_t at = text.find("xAcc"); at != std::string::npos;
             at = text.find("xAcc", at + 1)) {
            --rows;
        }
    }
    return rows;
}

// The recorder itself, with a small rotation size: every few chunks a new file named
// with the clock's time. The files given newest first read as the one recording.
TEST(RecordingPartsTest, ARotatedRecordingOpensAsOne) {
    TempFolder folder;
    // Declared ahead of the options and the recorder, since the clock function they hold points to
    // it.
    test::FakeClock clock(LocalTime(2024, 3, 5, 9, 7, 2, 0));
    CsvRecorderOptions options;
    options.sleepPeriod = 20ms;
    options.switchWait = 5ms;
    options.rotateAbove = 20000;
    options.clock = clock.Function();
    std::size_t appended = 0;
    {
        CsvRecorder recorder(options);
        recorder.SetOutputRateText("100");
        recorder.Start(BuildRecordFilePath(folder.path(), "VT5300",
                                           std::chrono::system_clock::to_time_t(clock.Now())),
                       true);
        for (int second = 0; second < 6; ++second) {
            for (int i = 0; i < 100; ++i, ++appended) {
                // The row is appended before the clock moves, so row n belongs to the start plus n
                // * 10 ms, which the check of `seconds` below relies on. 100 rows make one second.
                recorder.AppendRecordRow(test::SampleTexts(static_cast<int>(appended)));
                clock.Advance(10ms);
            }
            // One chunk per second of the clock, so that rotated files get new names.
            ASSERT_TRUE(test::WaitUntil([&] { return RowsIn(folder.path()) == appended; }));
        }
        recorder.Finish();
    }
    std::vector<std::string> files = FilesIn(folder.path());
    // With three files there is a middle part, which has a neighbour to join on both sides.
    ASSERT_GE(files.size(), 3u);
    const std::vector<std::string> inOrder = files;
    std::reverse(files.begin(), files.end());

    const RecordingReadResult result = ReadRecording(files);
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    ASSERT_EQ(r.Rows(), appended);
    for (std::size_t n = 0; n < appended; ++n) {
        // The Y value identifies the row: SampleTexts gives n + 0.1 there, so row 7 must read 7.1.
        // A lost, doubled or misplaced row shifts every value after it.
        ASSERT_EQ(r.values[kAccY][n], static_cast<double>(n) + 0.1) << n;
        // Seconds run on from the first row of the whole recording and do not restart with each
        // part.
        ASSERT_NEAR(r.seconds[n], 0.01 * static_cast<double>(n), 1e-9) << n;
    }
    EXPECT_TRUE(r.gapRows.empty());
    EXPECT_TRUE(r.backwardSteps.empty());
    EXPECT_EQ(r.badLineCount, 0u);
    // Each file has its own header line, but a repeated unit adds no new entry.
    EXPECT_EQ(r.units.size(), 1u);
    ASSERT_EQ(r.parts.size(), inOrder.size());
    std::size_t firstRow = 0;
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        EXPECT_EQ(r.parts[i].path, inOrder[i]);
        EXPECT_EQ(r.parts[i].model, "VT5300");
        // Parts must adjoin without holes: each begins where the rows of those before it end, and
        // the sum is the total.
        EXPECT_EQ(r.parts[i].firstRow, firstRow);
        firstRow += r.parts[i].rows;
    }
    EXPECT_EQ(firstRow, appended);
}

TEST(RecordingPartsTest, FilesThatAreNotOneRecordingAreRefused) {
    TempFolder folder;
    const auto t0 = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    // Rows are 10 ms apart, so a part of 100 rows ends 990 ms after its start. From `a`, the part
    // two hours later is 7200 - 0.990 = 7199.010 s away, and the one starting at 500 ms begins
    // 0.490 s before the end of `a`.
    const auto part = [&](const std::string& name, std::chrono::system_clock::time_point start,
                          std::size_t rows) {
        WriteFile(folder / name, HeaderLine(true) + SineRows(0, rows, start, 10ms));
        return folder / name;
    };
    const std::string a = part("VT5300_20240305090702.csv", t0, 100);
    const std::string later = part("VT5300_20240305110702.csv", t0 + 2h, 100);
    const std::string overlapping = part("VT5300_20240305090703.csv", t0 + 500ms, 100);
    // Starts 10 ms after the last row of `a`, just where a next part would, so only the model is
    // left as a reason to refuse it.
    const std::string otherModel = part("VT5100_20240305090703.csv", t0 + 1s, 100);
    // The name says 09:07:04 while the first row is at 09:07:03; the part still joins `a` below.
    const std::string next = part("VT5300_20240305090704.csv", t0 + 1s, 100);
    const std::string noName = folder / "copy.csv";
    // Neither a row nor the name gives this file a time, so it has no place in the order.
    WriteFile(noName, HeaderLine(true));
    const std::string traffic = folder / "traffic.txt";
    WriteFile(traffic, "Rx: 01 03 0c\r\n");
    struct Case {
        std::vector<std::string> files;
        const char* message;
    } cases[] = {
        {{a, later}, "begins 7199.010 s after"},
        {{overlapping, a}, "begins 0.490 s before"},
        {{a, otherModel}, "recordings of different models (VT5100, VT5300)"},
        {{a, next, a}, "is given twice"},
        {{a, traffic}, "a traffic log is opened on its own"},
        {{a, noName}, "cannot tell where"},
    };
    for (const Case& c : cases) {
        const RecordingReadResult result = ReadRecording(c.files);
        // The outcome is the same for each case, so only the message tells which rule refused the
        // files.
        EXPECT_EQ(result.outcome, ReadOutcome::PartsDoNotJoin)
            << c.message << ": " << result.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(result.recording.Rows(), 0u);
    }
    // Two files that follow each other join, whichever comes first on the command line.
    const RecordingReadResult joined = ReadRecording({next, a});
    ASSERT_TRUE(joined.Done()) << joined.message;
    EXPECT_EQ(joined.recording.Rows(), 200u);
    EXPECT_EQ(joined.recording.parts[0].path, a);
    // Row 100 is the first row of `next`, one second after the first row of `a`.
    EXPECT_NEAR(joined.recording.seconds[100], 1.0, 1e-9);
    // A part with a recorder's name and no rows yet takes its place by the name.
    const std::string empty = folder / "VT5300_20240305090705.csv";
    // The name puts this file at 09:07:05, after the last row of `next` at 09:07:03.990, so it
    // becomes the third part. Its header names the other unit, which is kept as the last unit
    // entry although no row follows.
    WriteFile(empty, HeaderLine(false));
    const RecordingReadResult withEmpty = ReadRecording({empty, next, a});
    ASSERT_TRUE(withEmpty.Done()) << withEmpty.message;
    EXPECT_EQ(withEmpty.recording.Rows(), 200u);
    ASSERT_EQ(withEmpty.recording.parts.size(), 3u);
    EXPECT_EQ(withEmpty.recording.parts[2].path, empty);
    EXPECT_EQ(withEmpty.recording.units.back().unitIsG, false);
}

TEST(RecordingPartsTest, RecorderFileNamesGiveModelAndTime) {
    const auto name = ParseRecordFileName("/data/VT5300_20240305090702.csv");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->model, "VT5300");
    // The digits are taken as they stand, without the machine's time zone, so this number is the
    // same everywhere.
    EXPECT_EQ(name->startMs, 1709629622000);  // 2024-03-05 09:07:02 on the written clock
    // The model may itself contain underscores; only the last one separates it from the time.
    const auto odd = ParseRecordFileName("VT_53_00_20240305090702.csv");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->model, "VT_53_00");
    // In order: no time at all, 13 digits instead of 14, month 13, a hyphen as separator, another
    // extension, a letter among the digits, and an empty model.
    for (const char* path : {"a.csv", "VT5300_2024030509070.csv", "VT5300_20241305090702.csv",
                             "VT5300-20240305090702.csv", "VT5300_20240305090702.txt",
                             "VT5300_2024030509070x.csv", "_20240305090702.csv"}) {
        EXPECT_FALSE(ParseRecordFileName(path)) << path;
    }
}

}  // namespace
}  // namespace velmora
