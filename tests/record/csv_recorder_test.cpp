/*
 * Runs CsvRecorder against real files in a temporary folder and compares them with the exact
 * header and rows expected. AppendRecordRow gathers rows in one of two buffers; the writer
 * switches buffers, waits for switchWait and then writes what the other holds, so tests poll with
 * WaitUntil or call Finish before they judge a file. A fake clock fixes file names and time stamps
 * until a test advances it. CsvRecorderTest collects what the callbacks report, and the
 * parameterised classes derived from it run one scenario over several cases.
 */
#include "record/csv_recorder.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "record/record_file_path.h"
#include "record_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::FileExists;
using test::ReadFile;
using test::SampleTexts;
using test::WaitUntil;

// Longer than a test may last: with it as a period, nothing is written unless ending or restarting
// the recording wakes the writer.
constexpr auto kLong = std::chrono::hours(1);

class CsvRecorderTest : public ::testing::Test {
  protected:
    // The defaults make cycles of a few dozen milliseconds and set the limits, 40 MiB for rotation
    // and 64 MiB for the backlog, beyond what the tests write, so a test meets only the limit it
    // passes in. The callbacks capture the fixture, so a recorder must end before the fixture
    // does; holding it in a local of the test body ensures that.
    std::unique_ptr<CsvRecorder> MakeRecorder(std::chrono::milliseconds sleep = 20ms,
                                              std::chrono::milliseconds wait = 10ms,
                                              std::uintmax_t rotateAbove = 41943040,
                                              std::size_t backlogLimit = 64u << 20) {
        CsvRecorderOptions options;
        options.sleepPeriod = sleep;
        options.switchWait = wait;
        options.rotateAbove = rotateAbove;
        options.backlogLimit = backlogLimit;
        options.clock = clock.Function();
        auto recorder = std::make_unique<CsvRecorder>(options);
        // The callbacks may come while the test thread reads the lists, so each takes the mutex.
        recorder->SetFailureCallback([this](const RecordFailure& failure) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(failure);
        });
        recorder->SetPathChangedCallback([this](const std::string& path) {
            std::lock_guard<std::mutex> lock(mutex);
            newPaths.push_back(path);
        });
        recorder->SetRowsLostCallback([this](const std::string& path, std::uint64_t rows) {
            std::lock_guard<std::mutex> lock(mutex);
            lost.push_back({path, rows});
        });
        recorder->SetSizeLimitCallback([this](const std::string& path, std::uintmax_t limit) {
            std::lock_guard<std::mutex> lock(mutex);
            sizeLimits.push_back({path, limit});
        });
        return recorder;
    }

    // The name carries whole seconds: at the starting clock it is VT5100_20240305090702.csv, and
    // 1000 ms later it ends in 703. Calls without a clock step between them give the same name.
    std::string PathAtClock(const std::string& folderPath, const std::string& model = "VT5100") {
        return BuildRecordFilePath(folderPath, model,
                                   std::chrono::system_clock::to_time_t(clock.Now()));
    }

    // Row n as the recorder writes it at the clock's present time.
    std::string Row(int n, std::string_view rate = "0") {
        // The text comes from the recorder's own AppendCsvRow and the clock's present time, so
        // expected rows must be built before the clock moves on from the moment they were
        // appended. HeaderAndRowBytesAreExact checks the format itself against fixed text.
        std::string row;
        RowStamp stamp;
        AppendCsvRow(row, SampleTexts(n), rate, stamp, clock.Now());
        return row;
    }
    // Both ends count, here and in Append: Rows(1, 3) is three rows.
    std::string Rows(int from, int to) {
        std::string rows;
        for (int n = from; n <= to; ++n) {
            rows += Row(n);
        }
        return rows;
    }
    static void Append(CsvRecorder& recorder, int from, int to) {
        for (int n = from; n <= to; ++n) {
            recorder.AppendRecordRow(SampleTexts(n));
        }
    }
    // Returns a copy made under the lock, so the caller can look through it while callbacks go on
    // adding. NewPaths and Lost do the same.
    std::vector<RecordFailure> Failures() {
        std::lock_guard<std::mutex> lock(mutex);
        return failures;
    }
    std::vector<std::string> NewPaths() {
        std::lock_guard<std::mutex> lock(mutex);
        return newPaths;
    }
    std::vector<std::pair<std::string, std::uint64_t>> Lost() {
        std::lock_guard<std::mutex> lock(mutex);
        return lost;
    }

    test::TempFolder folder;
    // The 45 is milliseconds: rows end in 2024-3-5 9:7:2'45, unpadded, while file names use the
    // padded 20240305090702.
    test::FakeClock clock{test::LocalTime(2024, 3, 5, 9, 7, 2, 45)};
    std::mutex mutex;
    std::vector<RecordFailure> failures;
    std::vector<std::string> newPaths;
    std::vector<std::pair<std::string, std::uint64_t>> lost;
    // Filled under the mutex like the others but without a copying accessor; the test that reads
    // it does so after Finish.
    std::vector<std::pair<std::string, std::uintmax_t>> sizeLimits;
};

// The files of a folder in name order ("x.csv" before "x_2.csv"), with their text.
std::vector<std::pair<std::string, std::string>> FilesIn(const std::string& folderPath) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().string());
        }
    }
    // Shorter names come first, so that _2 to _9 stand before _10, which plain text order would
    // put ahead of _2.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        files.emplace_back(name, ReadFile(name));
    }
    return files;
}

// Whether every file begins with a header line and all their rows, in file order, are
// `rows`; otherwise what differs.
std::string CheckSplitRows(const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& rows, std::uintmax_t largest) {
    // The header line of each file is cut off and the rest joined, so a row lost, doubled, torn or
    // out of order at a change of file shows up as a difference. A file of exactly `largest` bytes
    // still passes.
    std::string joined;
    for (const auto& [name, text] : files) {
        if (!StartsWithHeaderLine(text)) {
            return name + " does not begin with a header line";
        }
        if (text.size() > largest) {
            return name + " has " + std::to_string(text.size()) + " bytes";
        }
        joined += text.substr(text.find('\n') + 1);
    }
    return joined == rows ? "" : "the rows of the files differ from the rows recorded";
}

TEST_F(CsvRecorderTest, StartWithoutDataWritesTheHeaderLineAlone) {
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    // No row is appended, so the header must come from the start itself, and Finish must not write
    // it a second time.
    recorder->Start(path, false);
    EXPECT_TRUE(recorder->Recording());
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(false); }));
    recorder->Finish();
    EXPECT_FALSE(recorder->Recording());
    EXPECT_EQ(ReadFile(path), HeaderLine(false));
    EXPECT_TRUE(Failures().empty());
}

class CsvRecorderUnitTest : public CsvRecorderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CsvRecorderUnitTest, HeaderAndRowBytesAreExact) {
    const bool unitIsG = GetParam();
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    ASSERT_EQ(path, folder / "VT5100_20240305090702.csv");
    // Some values show the rounding: 0.0000016 becomes 0.000002 and 0.0005 becomes 0.001, while
    // 1.0005 gives 1.000 because its nearest double lies just below the half.
    MeasurementRecord record;
    record.acc = {0.012345, -1.5, 9.81};
    record.fre = {50, 50.25, 0.0005};
    record.vel = {0.000123, 0, -0.25};
    record.disp = {0.0000016, 1, 2};
    record.ac = {0.1, 0.2, 0.3};
    record.vp = {1.0005, 2, 3};
    ValueTexts texts;
    texts.Format(record, FreSource::Device);

    recorder->SetOutputRateText("1000");
    recorder->Start(path, unitIsG);
    recorder->AppendRecordRow(texts);
    recorder->Finish();
    // 21 values, the rate as field 22 and the time as field 23, with a space before the line end.
    // The three 0.000 before 0.100 stand for values this test leaves unset.
    const std::string row =
        "0.012345,-1.500000,9.810000,50.000,50.250,0.001,0.000123,0.000000,-0.250000,"
        "0.000002,1.000000,2.000000,0.000,0.000,0.000,0.100,0.200,0.300,1.000,2.000,"
        "3.000,1000,2024-3-5 9:7:2'45 \r\n";
    EXPECT_EQ(ReadFile(path), HeaderLine(unitIsG) + row);
}

INSTANTIATE_TEST_SUITE_P(BothUnits, CsvRecorderUnitTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "G" : "Ms2"; });

TEST_F(CsvRecorderTest, ChunksAreAppendedCycleByCycle) {
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 3);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 3); }));
    Append(*recorder, 4, 6);
    // The second chunk joins the first in the same file without another header, and Finish with
    // nothing gathered adds nothing.
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 6); }));
    EXPECT_TRUE(recorder->Recording());
    recorder->Finish();
    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(1, 6));
}

TEST_F(CsvRecorderTest, RateTextAsLastShownFillsFieldTwentyTwo) {
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    EXPECT_EQ(recorder->ActiveRowBuffer(), 1);
    Append(*recorder, 1, 1);
    // The rate is taken when a row is appended, not when it is written, so row 1 keeps the initial
    // 0 whenever the writer gets to it.
    recorder->SetOutputRateText("998");
    Append(*recorder, 2, 3);
    recorder->Finish();
    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Row(1, "0") + Row(2, "998") + Row(3, "998"));
}

TEST_F(CsvRecorderTest, RecordingWithoutAFilePathIsReported) {
    auto recorder = MakeRecorder();
    // An empty path does not make Start fail; the failure comes through the callback, once and
    // with an empty path, by the time Finish returns.
    recorder->Start("", true);
    Append(*recorder, 1, 1);
    recorder->Finish();
    const auto reported = Failures();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].path, "");
    EXPECT_EQ(reported[0].reason, "no recording file was chosen");
}

TEST_F(CsvRecorderTest, UnitHeaderStandsWhereTheUnitWasSwitched) {
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 1);
    // The header goes into the buffer among the rows, so its place is fixed by the order of the
    // calls and not by when the writer runs.
    recorder->AppendUnitHeader(false);
    Append(*recorder, 2, 2);
    recorder->AppendUnitHeader(false);  // a click on the unit already selected
    Append(*recorder, 3, 3);
    recorder->Finish();
    const std::string expected =
        HeaderLine(true) + Row(1) + HeaderLine(false) + Row(2) + HeaderLine(false) + Row(3);
    EXPECT_EQ(ReadFile(path), expected);

    // Once stopped, neither rows nor unit headers are gathered.
    recorder->AppendUnitHeader(true);
    Append(*recorder, 4, 4);
    // A second Finish on an ended recording must return and leave the file alone.
    recorder->Finish();
    EXPECT_EQ(ReadFile(path), expected);
}

// With -1 the threshold is one byte below the size of the first chunk, so the file counts as
// larger; with 0 size and threshold are equal and the file is kept.
struct RotationCase {
    const char* name;
    long thresholdOffset;  // from the file's size after its first chunk
    bool rotates;
};

void PrintTo(const RotationCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRecorderRotationTest : public CsvRecorderTest,
                                public ::testing::WithParamInterface<RotationCase> {};

TEST_P(CsvRecorderRotationTest, FileLargerThanTheThresholdIsContinuedInANewFile) {
    const RotationCase& c = GetParam();
    const std::string first = HeaderLine(true) + Rows(1, 3);
    auto recorder =
        MakeRecorder(20ms, 10ms, static_cast<std::uintmax_t>(first.size() + c.thresholdOffset));
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 3);
    // The first chunk must be in the file before more is added, since the size it then has decides
    // where the second chunk goes.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(path) == first; }));
    // The new second gives the follow-up file a name of its own, and rows 4 and 5 carry the new
    // time.
    clock.Advance(1000ms);
    const std::string next = PathAtClock(folder.path());
    recorder->AppendUnitHeader(false);
    Append(*recorder, 4, 5);
    recorder->Finish();

    const std::string later = HeaderLine(false) + Rows(4, 5);
    if (c.rotates) {
        EXPECT_EQ(ReadFile(path), first);
        EXPECT_EQ(ReadFile(next), later);  // one header: the chunk began with one
        EXPECT_EQ(recorder->FilePath(), next);
        EXPECT_EQ(NewPaths(), std::vector<std::string>{next});
    } else {
        EXPECT_EQ(ReadFile(path), first + later);
        EXPECT_FALSE(FileExists(next));
        EXPECT_EQ(recorder->FilePath(), path);
        EXPECT_TRUE(NewPaths().empty());
    }
    EXPECT_TRUE(Failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CsvRecorderRotationTest,
                         ::testing::Values(RotationCase{"OneByteOver", -1, true},
                                           RotationCase{"ExactlyAtThreshold", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvRecorderTest, RotatedFileWithoutUnitSwitchGetsAHeaderOfTheRowsUnit) {
    // A threshold of 1 byte is passed by the header alone, so the second chunk goes to a new file.
    // That chunk holds only a row, and the recorder must put the header in front.
    auto recorder = MakeRecorder(20ms, 10ms, 1);
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, false);
    Append(*recorder, 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(false) + Row(1); }));
    clock.Advance(1000ms);
    const std::string next = PathAtClock(folder.path());
    Append(*recorder, 2, 2);
    recorder->Finish();
    EXPECT_EQ(ReadFile(next), HeaderLine(false) + Row(2));
}

enum class Ending { StopThenWait, Destruction, StopDuringSwitchWait };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRecorderEndingTest : public CsvRecorderTest,
                              public ::testing::WithParamInterface<EndingCase> {};

// Whatever the buffers hold when the recording ends is written before the writer ends.
TEST_P(CsvRecorderEndingTest, EverythingGatheredIsWrittenOut) {
    const Ending ending = GetParam().ending;
    const std::string path = PathAtClock(folder.path());
    // Two of the cases sleep and wait for an hour, so only the ending can bring the rows out. The
    // third begins a cycle after 5 ms but then stays in the switch wait.
    auto recorder = ending == Ending::StopDuringSwitchWait ? MakeRecorder(5ms, kLong)
                                                           : MakeRecorder(kLong, kLong);
    recorder->Start(path, true);
    Append(*recorder, 1, 100);
    switch (ending) {
        case Ending::StopThenWait:
            // Stop is not relied on to wait for the writer, hence the polling below.
            recorder->Stop();
            EXPECT_FALSE(recorder->Recording());
            Append(*recorder, 101, 101);  // not gathered any more
            EXPECT_TRUE(
                WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 100); }));
            break;
        case Ending::Destruction:
            recorder.reset();
            break;
        case Ending::StopDuringSwitchWait:
            // The writer has switched to buffer B and waits before writing A.
            ASSERT_TRUE(WaitUntil([&] { return recorder->ActiveRowBuffer() == 2; }));
            // Rows 1 to 100 sit in the buffer switched out and 101 to 150 in the new one; Stop
            // must cut the hour's wait short, and both must be written in that order.
            Append(*recorder, 101, 150);
            recorder->Stop();
            break;
    }
    // Ends the writer before the file is read; after Destruction the pointer is already empty and
    // this does nothing.
    recorder.reset();
    const int last = ending == Ending::StopDuringSwitchWait ? 150 : 100;
    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(1, last));
}

INSTANTIATE_TEST_SUITE_P(Endings, CsvRecorderEndingTest,
                         ::testing::Values(EndingCase{"StopThenWait", Ending::StopThenWait},
                                           EndingCase{"Destruction", Ending::Destruction},
                                           EndingCase{"StopDuringSwitchWait",
                                                      Ending::StopDuringSwitchWait}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvRecorderTest, BrowseDuringRecordingBeginsTheNewFileWithItsHeader) {
    auto recorder = MakeRecorder();
    const std::string first = PathAtClock(folder.path());
    recorder->Start(first, true);
    Append(*recorder, 1, 2);
    const std::string firstText = HeaderLine(true) + Rows(1, 2);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(first) == firstText; }));
    // This header is gathered after the rows of the first file are written. It leads the pending
    // chunk when the path changes, so it opens the second file and no further header is added.
    recorder->AppendUnitHeader(false);
    clock.Advance(5000ms);
    const std::string second = PathAtClock(folder / "other");
    recorder->SetFilePath(second);
    EXPECT_EQ(recorder->FilePath(), second);
    Append(*recorder, 3, 4);
    recorder->Finish();
    EXPECT_EQ(ReadFile(first), firstText);
    EXPECT_EQ(ReadFile(second), HeaderLine(false) + Rows(3, 4));
}

struct RestartCase {
    const char* name;
    bool stopFirst;
    bool sameName;  // two Starts within one second compose the same name
};

void PrintTo(const RestartCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRecorderRestartTest : public CsvRecorderTest,
                               public ::testing::WithParamInterface<RestartCase> {};

// The first writer sleeps for an hour: the second Start must neither wait for that nor
// leave it running beside a new writer.
TEST_P(CsvRecorderRestartTest, QuickSecondStartLosesAndDoublesNoRow) {
    const RestartCase& c = GetParam();
    auto recorder = MakeRecorder(kLong, kLong);
    const std::string first = PathAtClock(folder.path());
    recorder->Start(first, true);
    Append(*recorder, 1, 50);
    // Without Stop the second Start itself has to end the first recording and see its 50 rows
    // written.
    if (c.stopFirst) {
        recorder->Stop();
    }
    const std::string second = c.sameName ? first : PathAtClock(folder / "second");
    recorder->Start(second, false);
    Append(*recorder, 51, 80);
    recorder->Finish();
    // A recording never appends to the file of another: the second takes the next name.
    const std::string secondFile = c.sameName ? NumberedRecordFilePath(first, 2) : second;
    // Each row is expected in exactly one file, below the unit header of its own recording.
    EXPECT_EQ(ReadFile(first), HeaderLine(true) + Rows(1, 50));
    EXPECT_EQ(ReadFile(secondFile), HeaderLine(false) + Rows(51, 80));
    EXPECT_EQ(recorder->FilePath(), secondFile);
}

INSTANTIATE_TEST_SUITE_P(Restarts, CsvRecorderRestartTest,
                         ::testing::Values(RestartCase{"StopStartNewFile", true, false},
                                           RestartCase{"StopStartSameSecond", true, true},
                                           RestartCase{"StartWithoutStop", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvRecorderTest, MissingDataFolderIsCreated) {
    auto recorder = MakeRecorder();
    // Three folder levels are missing, and creating them is part of normal work: nothing is
    // reported.
    const std::string path = PathAtClock(folder / "not/yet/there");
    recorder->Start(path, true);
    Append(*recorder, 1, 2);
    recorder->Finish();
    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(1, 2));
    EXPECT_TRUE(Failures().empty());
}

enum class Taker { File, Folder, TwoFiles };

struct TakenNameCase {
    const char* name;
    Taker taker;
    int freeNumber;  // the name the recording gets: 2 is "_2"
};

void PrintTo(const TakenNameCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRecorderTakenNameTest : public CsvRecorderTest,
                                 public ::testing::WithParamInterface<TakenNameCase> {};

// The name chosen is taken (another recording began it in the same second, or anything
// else stands there): the recording takes the next free name, leaves the other alone and
// says which file it writes.
TEST_P(CsvRecorderTakenNameTest, NextFreeNameIsTakenAndTheOtherLeftAlone) {
    const TakenNameCase& c = GetParam();
    const std::string path = PathAtClock(folder.path());
    switch (c.taker) {
        case Taker::Folder:
            std::filesystem::create_directory(path);
            break;
        case Taker::TwoFiles:
            // Takes _2 and falls through to take the plain name as well, which leaves _3 as the
            // first free one.
            test::WriteFile(NumberedRecordFilePath(path, 2), "theirs\r\n");
            [[fallthrough]];
        case Taker::File:
            test::WriteFile(path, "theirs\r\n");
            break;
    }
    auto recorder = MakeRecorder();
    recorder->Start(path, true);
    Append(*recorder, 1, 2);
    recorder->Finish();
    const std::string taken = NumberedRecordFilePath(path, c.freeNumber);
    EXPECT_EQ(ReadFile(taken), HeaderLine(true) + Rows(1, 2));
    EXPECT_EQ(NewPaths(), std::vector<std::string>{taken});
    EXPECT_EQ(recorder->FilePath(), taken);
    // A folder has no text to compare; the file cases must keep theirs.
    if (c.taker != Taker::Folder) {
        EXPECT_EQ(ReadFile(path), "theirs\r\n");
    }
    EXPECT_TRUE(Failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Takers, CsvRecorderTakenNameTest,
                         ::testing::Values(TakenNameCase{"File", Taker::File, 2},
                                           TakenNameCase{"Folder", Taker::Folder, 2},
                                           TakenNameCase{"TwoFiles", Taker::TwoFiles, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two recorders (a window and velmora-cli) start in the same second into the same folder:
// two files, each with the rows of its own recorder only.
TEST_F(CsvRecorderTest, TwoRecordersInTheSameSecondWriteTwoFiles) {
    auto one = MakeRecorder();
    auto two = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    one->Start(path, true);
    two->Start(path, false);
    Append(*one, 1, 30);
    Append(*two, 101, 130);
    // Both begin with the same path; whichever creates the file first keeps it and the other moves
    // to _2. Waiting for the split lets the second batch of rows test both recorders after they
    // have settled.
    ASSERT_TRUE(WaitUntil([&] { return one->FilePath() != two->FilePath(); }));
    Append(*one, 31, 60);
    Append(*two, 131, 160);
    one->Finish();
    two->Finish();
    const std::string second = NumberedRecordFilePath(path, 2);
    // Thread timing decides which recorder gets the plain name, so both outcomes count as right.
    EXPECT_TRUE((one->FilePath() == path && two->FilePath() == second) ||
                (one->FilePath() == second && two->FilePath() == path))
        << one->FilePath() << " and " << two->FilePath();
    EXPECT_EQ(ReadFile(one->FilePath()), HeaderLine(true) + Rows(1, 60));
    EXPECT_EQ(ReadFile(two->FilePath()), HeaderLine(false) + Rows(101, 160));
    EXPECT_TRUE(Failures().empty());
}

// The file begun cannot be opened any more (here a folder took its place): the rows go on
// in a headed follow-up file named with the present time, and the window learns its path.
TEST_F(CsvRecorderTest, FailedOpenContinuesInAHeadedFollowUpFile) {
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 2);
    // The file must be begun before it is replaced; otherwise the folder would merely be a taken
    // name, which leads to a numbered file instead of one with the present time.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 2); }));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // The new second gives the follow-up file a free name and rows 3 and 4 their time stamp.
    clock.Advance(1000ms);
    const std::string next = PathAtClock(folder.path());
    Append(*recorder, 3, 4);
    recorder->Finish();
    EXPECT_EQ(ReadFile(next), HeaderLine(true) + Rows(3, 4));
    EXPECT_EQ(NewPaths(), std::vector<std::string>{next});
    EXPECT_EQ(recorder->FilePath(), next);
    EXPECT_TRUE(Failures().empty());
}

enum class Unwritable {
    ReadOnlyFolder,
    FolderOnReadOnlyDisk,
    LockedFolderAsNobody,
    FolderInLockedFolderAsNobody
};

struct UnwritableCase {
    const char* name;
    Unwritable kind;
    const char* folder;        // below the test folder: where the file is to go
    const char* reportedPath;  // below the test folder; empty: the file itself
    const char* reason;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvRecorderUnwritableTest : public CsvRecorderTest,
                                  public ::testing::WithParamInterface<UnwritableCase> {
  protected:
    // Runs two recordings with one recorder. The lists of failures and losses grow across them, so
    // after recording k each must hold k entries: three failed chunks still make one report, and a
    // new Start allows one more.
    void ExpectOneReportPerRecording(const std::string& path) {
        const UnwritableCase& c = GetParam();
        auto recorder = MakeRecorder();
        for (int recording = 1; recording <= 2; ++recording) {
            recorder->Start(path, true);
            // Three chunks fail: two writer cycles and the final write-out.
            Append(*recorder, 1, 1);
            // Buffer 2 becoming active shows that the writer has taken row 1, and buffer 1
            // returning that it has taken row 2, so three rows make three chunks.
            ASSERT_TRUE(WaitUntil([&] { return recorder->ActiveRowBuffer() == 2; }));
            Append(*recorder, 2, 2);
            ASSERT_TRUE(WaitUntil([&] { return recorder->ActiveRowBuffer() == 1; }));
            Append(*recorder, 3, 3);
            recorder->Finish();
            const auto reported = Failures();
            ASSERT_EQ(reported.size(), static_cast<size_t>(recording));
            EXPECT_EQ(reported.back().path, *c.reportedPath ? folder / c.reportedPath : path);
            EXPECT_EQ(reported.back().reason, c.reason);
            // The three rows waited for room until the recording ended.
            const auto lostRows = Lost();
            ASSERT_EQ(lostRows.size(), static_cast<size_t>(recording));
            EXPECT_EQ(lostRows.back().second, 3u);
        }
        // No file was begun, so none was named.
        EXPECT_TRUE(NewPaths().empty());
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
};

// Tests run as root, which file modes do not stop: a read-only mount does, and so does
// a child process that has become the unprivileged user "nobody".
TEST_P(CsvRecorderUnwritableTest, FailureIsReportedOncePerRecording) {
    const UnwritableCase& c = GetParam();
    test::TmpfsMount mount;
    const std::string path = PathAtClock(folder / c.folder);
    std::string why;
    switch (c.kind) {
        case Unwritable::ReadOnlyFolder:
        case Unwritable::FolderOnReadOnlyDisk:
            // The read-only tmpfs covers the test folder, so nothing below it can be created,
            // neither the file nor its folder.
            if (!mount.Mount(folder.path(), "size=64k", true, &why)) {
                GTEST_SKIP() << why;
            }
            break;
        case Unwritable::LockedFolderAsNobody:
        case Unwritable::FolderInLockedFolderAsNobody: {
            namespace fs = std::filesystem;
            fs::create_directory(folder / "locked");
            // The user nobody needs execute permission on the test folder to reach `locked`. The
            // mode of `locked` is set outright and lets others list and enter it but not create
            // anything there.
            fs::permissions(folder.path(), fs::perms::others_exec, fs::perm_options::add);
            fs::permissions(folder / "locked", fs::perms::owner_all | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
            // The whole check runs as nobody, with the recorder made inside it. Where that user
            // cannot be taken on, the case is skipped rather than passed.
            switch (test::RunAsNobody([&] { ExpectOneReportPerRecording(path); }, &why)) {
                case test::ChildOutcome::Passed:
                    return;
                case test::ChildOutcome::Failed:
                    FAIL() << "failed as the user nobody (see above)";
                case test::ChildOutcome::Unavailable:
                    GTEST_SKIP() << why;
            }
            return;
        }
    }
    ExpectOneReportPerRecording(path);
}

// Where the target folder exists, opening the file fails and the file is named; where it is
// missing, creating it fails first and the folder is named.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CsvRecorderUnwritableTest,
    ::testing::Values(UnwritableCase{"ReadOnlyFolder", Unwritable::ReadOnlyFolder, "", "",
                                     "cannot open the file: Read-only file system"},
                      UnwritableCase{"FolderOnReadOnlyDisk", Unwritable::FolderOnReadOnlyDisk,
                                     "sub", "sub",
                                     "cannot create the folder: Read-only file system"},
                      UnwritableCase{"LockedFolderAsNobody", Unwritable::LockedFolderAsNobody,
                                     "locked", "", "cannot open the file: Permission denied"},
                      UnwritableCase{"FolderInLockedFolderAsNobody",
                                     Unwritable::FolderInLockedFolderAsNobody, "locked/sub",
                                     "locked/sub", "cannot create the folder: Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills what the file system has left, as another program would.
void FillUp(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(4096, 'f');
    // Each block is flushed at once, because a full disk shows only when the buffer is written
    // out. The loop ends at the first block that does not go through.
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
           std::fflush(file) == 0) {
    }
    std::fclose(file);
}

// The disk fills up: the message comes once, the rows wait in memory and go into the
// file, in order and whole, as soon as there is room again.
TEST_F(CsvRecorderTest, FullDiskKeepsTheRowsAndWritesThemLater) {
    test::TmpfsMount mount;
    std::string why;
    if (!mount.Mount(folder.path(), "size=64k", false, &why)) {
        GTEST_SKIP() << why;
    }
    auto recorder = MakeRecorder();
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 3);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 3); }));

    const std::string filler = folder / "filler";
    FillUp(filler);
    // 40 rows of about 200 bytes make some 8000 bytes, while the slack of a 4096-byte page is less
    // than half of that.
    Append(*recorder, 4, 43);  // more than the slack of the file's last page
    ASSERT_TRUE(WaitUntil([&] { return !Failures().empty(); }));
    // These rows join those already waiting and must come after them in the file.
    Append(*recorder, 44, 60);
    std::this_thread::sleep_for(100ms);  // several more cycles fail
    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(1, 3)) << "nothing torn";
    // Room returns without any call to the recorder, so the writer must try again by itself in a
    // later cycle.
    std::filesystem::remove(filler);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(path) == HeaderLine(true) + Rows(1, 60); }));
    Append(*recorder, 61, 62);
    recorder->Finish();

    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(1, 62));
    const auto reported = Failures();
    // Several cycles failed, but they belong to one outage and make one report.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].path, path);
    EXPECT_EQ(reported[0].reason, "cannot write the file: No space left on device");
    EXPECT_TRUE(Lost().empty());
}

// Beyond the backlog's bound the oldest rows go: the file has a gap of whole rows, and how
// many were lost is said once, when the rows after the gap are in the file. The disk is
// full from the start, so no row can slip into the slack of a page already in use.
TEST_F(CsvRecorderTest, FullBacklogDropsTheOldestRowsAndSaysHowMany) {
    test::TmpfsMount mount;
    std::string why;
    if (!mount.Mount(folder.path(), "size=64k", false, &why)) {
        GTEST_SKIP() << why;
    }
    const std::string filler = folder / "filler";
    FillUp(filler);
    // The bound is exactly the size of ten rows: of the 40 appended, rows 31 to 40 stay and 30 are
    // lost. The header must still lead the file although the first rows are gone.
    auto recorder = MakeRecorder(20ms, 10ms, 41943040, Rows(31, 40).size());
    const std::string path = PathAtClock(folder.path());
    recorder->Start(path, true);
    Append(*recorder, 1, 40);
    ASSERT_TRUE(WaitUntil([&] { return !Failures().empty(); }));
    std::this_thread::sleep_for(100ms);  // several more cycles fail
    EXPECT_TRUE(Lost().empty()) << "the gap is not final while the disk is full";
    EXPECT_FALSE(FileExists(path));
    std::filesystem::remove(filler);
    // The loss is told once the rows behind the gap are written, so rows 41 to 43 are appended to
    // a recording that has recovered.
    ASSERT_TRUE(WaitUntil([&] { return !Lost().empty(); }));
    Append(*recorder, 41, 43);
    recorder->Finish();

    EXPECT_EQ(ReadFile(path), HeaderLine(true) + Rows(31, 43));
    const auto lostRows = Lost();
    ASSERT_EQ(lostRows.size(), 1u);
    EXPECT_EQ(lostRows[0].first, path);
    EXPECT_EQ(lostRows[0].second, 30u);
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_EQ(Failures()[0].reason, "cannot write the file: No space left on device");
}

// A file size limit below the rotation size (ulimit -f): each file is filled up to it, the
// recording goes on in the next file, headed like the first, every row is kept, and it is
// said once. In a child process, so that the limit stays there.
TEST_F(CsvRecorderTest, FileSizeLimitContinuesInNewFilesAndLosesNoRow) {
    // 400 rows of about 200 bytes are some 80000 bytes, nearly five times 16384, so fewer than 4
    // files would mean that the rows were not all kept.
    constexpr rlim_t kLimit = 16 * 1024;
    const std::string path = PathAtClock(folder.path());
    // The callbacks fill the child's copy of the fixture, so everything is judged inside the
    // lambda and only the resulting text returns to the parent.
    const std::string result = test::RunInChildProcess([&]() -> std::string {
        // Without this the first write past the limit would end the child with SIGXFSZ instead of
        // failing with an error.
        IgnoreFileSizeSignal();
        const rlimit limit{kLimit, kLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return "setrlimit failed";
        }
        auto recorder = MakeRecorder();
        recorder->Start(path, true);
        for (int chunk = 0; chunk < 4; ++chunk) {
            Append(*recorder, chunk * 100 + 1, chunk * 100 + 100);
            // Chunk 0 goes into buffer 1, chunk 1 into buffer 2 and so on in turn. A change of the
            // active buffer means the writer took the chunk, so four separate chunks reach it.
            if (!WaitUntil([&] { return recorder->ActiveRowBuffer() != 1 + chunk % 2; })) {
                return "the writer took no chunk";
            }
        }
        recorder->Finish();
        const auto files = FilesIn(folder.path());
        if (files.size() < 4) {
            return std::to_string(files.size()) + " files";
        }
        // The clock is not advanced here, so the files are the first name and its numbered
        // successors, which FilesIn returns in the order they were begun.
        std::string problem = CheckSplitRows(files, Rows(1, 400), kLimit);
        if (Failures().size() + Lost().size() != 0) {
            problem += " failures or lost rows were reported";
        }
        if (sizeLimits.size() != 1 || sizeLimits[0].first != path ||
            sizeLimits[0].second != kLimit) {
            problem += " the limit was not said once for the first file";
        }
        return problem;
    });
    EXPECT_EQ(result, "");
}

// Below a limit that holds not even the header and one row, the failure is said once and
// nothing loops: the rows wait and are given up at the end.
TEST_F(CsvRecorderTest, FileSizeLimitBelowOneRowIsSaidOnce) {
    const std::string path = PathAtClock(folder.path());
    const std::string result = test::RunInChildProcess([&]() -> std::string {
        IgnoreFileSizeSignal();
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return "setrlimit failed";
        }
        auto recorder = MakeRecorder();
        recorder->Start(path, true);
        Append(*recorder, 1, 5);
        recorder->Finish();
        const auto reported = Failures();
        if (reported.size() != 1 ||
            reported[0].reason.find("File too large") == std::string::npos) {
            return "not said once: " + std::to_string(reported.size());
        }
        // All five rows count as lost in a single report, and the attempts must leave no file
        // behind, not even an empty one.
        return Lost().size() == 1 && Lost()[0].second == 5 && FilesIn(folder.path()).empty()
                   ? ""
                   : "the rows were not reported lost, or a file was left";
    });
    EXPECT_EQ(result, "");
}

// A long backlog written out at once is rotated on its way: no file grows past the
// rotation size by more than one write, and every row arrives in order.
TEST_F(CsvRecorderTest, LongBacklogIsRotatedWhileItIsWritten) {
    constexpr std::uintmax_t kRotateAbove = 8 * 1024;
    // Set up by hand because pieceLimit is not among MakeRecorder's parameters; no callbacks are
    // attached.
    CsvRecorderOptions options;
    options.sleepPeriod = 20ms;
    options.switchWait = 10ms;
    options.rotateAbove = kRotateAbove;
    options.pieceLimit = 2 * 1024;
    options.clock = clock.Function();
    CsvRecorder recorder(options);
    // A file stands where the folder should be: the rows wait in the backlog.
    const std::string blocked = folder / "blocked";
    test::WriteFile(blocked, "x");
    const std::string path = PathAtClock(blocked);
    recorder.Start(path, true);
    for (int chunk = 0; chunk < 3; ++chunk) {
        Append(recorder, chunk * 100 + 1, chunk * 100 + 100);
        // The three chunks pass through buffers 1, 2 and 1, which leaves 2 active; with the folder
        // blocked, their rows gather in the backlog.
        ASSERT_TRUE(WaitUntil([&] { return recorder.ActiveRowBuffer() != 1 + chunk % 2; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.ActiveRowBuffer() == 2; }));
    // With a real folder in place the 300 rows can go out, be it in the writer's next cycle or in
    // Finish.
    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    recorder.Finish();
    const auto files = FilesIn(blocked);
    // A file of at most 8192 bytes may still take one more piece of up to 2048, so 10240 bytes is
    // the largest size allowed. The bytes of all rows divided by that give a lower bound for the
    // number of files.
    EXPECT_GE(files.size(), Rows(1, 300).size() / (kRotateAbove + 2 * 1024));
    EXPECT_EQ(CheckSplitRows(files, Rows(1, 300), kRotateAbove + options.pieceLimit), "");
}

}  // namespace
}  // namespace velmora
