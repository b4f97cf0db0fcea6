// Reading recordings back: what the recorder wrote comes back exactly, and every file that
// is damaged, cut or not a recording at all gets a clear answer.
#include "record/recording_reader.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/value_texts.h"
#include "record/csv_row.h"
#include "record_test_support.h"
#include "recording_samples.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LocalTime;
using test::SineRows;
using test::TempFolder;
using test::WriteFile;

// Digits after the point of each of the 21 value columns.
constexpr int kPrecision[kRecordedValueCount] = {6, 6, 6, 3, 3, 3, 6, 6, 6, 6, 6,
                                                 6, 3, 3, 3, 3, 3, 3, 3, 3, 3};

// Milliseconds from 1970 of a local time as written, by the C library's own reckoning.
std::int64_t WrittenMs(int year, int month, int day, int hour, int minute, int second,
                       int millisecond) {
    // timegm takes the fields as UTC, so no time zone or summer time enters: the result counts the
    // clock reading as written. struct tm counts years from 1900 and months from 0.
    std::tm civil{};
    civil.tm_year = year - 1900;
    civil.tm_mon = month - 1;
    civil.tm_mday = day;
    civil.tm_hour = hour;
    civil.tm_min = minute;
    civil.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&civil)) * 1000 + millisecond;
}

// The first `count` fields of a line.
std::string FirstFields(const std::string& line, int count) {
    // Each search after the first starts one past the comma found before: with count 2, "a,b,c"
    // gives cuts 1 and 3 and so "a,b". The line needs at least `count` fields; with exactly that
    // many the last search finds no comma and the whole line comes back.
    std::size_t cut = 0;
    for (int i = 0; i < count; ++i) {
        cut = line.find(',', cut + (i > 0 ? 1 : 0));
    }
    return line.substr(0, cut);
}

std::string Joined(const std::vector<std::string>& notes) {
    std::string all;
    for (const std::string& note : notes) {
        all += note + "\n";
    }
    return all;
}

// The samples depend on nothing but the row number and the rate, so the test computes each row
// again with SineTexts and compares it with what ReadRecording returned, first as a number, then
// as text.
TEST(RecordingReaderTest, SinesWrittenByTheRecorderReadBackExactly) {
    TempFolder folder;
    const std::string path = folder / "VT5300_20240305090702.csv";
    test::SineRecordingPlan plan;
    plan.start = LocalTime(2024, 3, 5, 9, 7, 2, 45);
    plan.rateHz = 500;
    plan.rows = 3000;
    test::WriteSineRecording(path, plan);

    const RecordingReadResult result = ReadRecording({path});
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    ASSERT_EQ(r.Rows(), plan.rows);
    ASSERT_EQ(r.seconds.size(), plan.rows);
    ASSERT_EQ(r.stampMs.size(), plan.rows);
    const std::int64_t firstMs = WrittenMs(2024, 3, 5, 9, 7, 2, 45);
    for (std::size_t n = 0; n < plan.rows; ++n) {
        const ValueTexts texts = test::SineTexts(n, plan.rateHz);
        for (std::size_t i = 0; i < kRecordedValueCount; ++i) {
            const std::string text(texts[i]);
            // No tolerance here: the reader must arrive at the very number strtod makes of the
            // same text.
            ASSERT_EQ(r.values[i][n], std::strtod(text.c_str(), nullptr))
                << "row " << n << " " << RecordedValueName(i) << " " << text;
            // Formatted with the digits of its column, the number must give the recorded text
            // again, so kPrecision has to stay in the order of the value columns.
            ASSERT_EQ(FormatFixed(r.values[i][n], kPrecision[i]), text);
        }
        ASSERT_EQ(r.outputRateHz[n], 500.0f);
        // Stamps are whole milliseconds and match exactly (row 3 is firstMs + 6); seconds is a
        // floating-point axis from 0 at the first row, hence its tolerance.
        ASSERT_EQ(r.stampMs[n], firstMs + 2 * static_cast<std::int64_t>(n)) << n;
        ASSERT_NEAR(r.seconds[n], 0.002 * static_cast<double>(n), 1e-9) << n;
    }
    ASSERT_EQ(r.units.size(), 1u);
    EXPECT_TRUE(r.units[0].unitIsG);
    EXPECT_TRUE(r.gapRows.empty());
    EXPECT_TRUE(r.backwardSteps.empty());
    EXPECT_EQ(r.badLineCount, 0u);
    ASSERT_EQ(r.parts.size(), 1u);
    EXPECT_EQ(r.parts[0].model, "VT5300");
    EXPECT_EQ(r.parts[0].lines, plan.rows + 1);
    EXPECT_EQ(r.parts[0].bytesRead, std::filesystem::file_size(path));
    EXPECT_FALSE(r.parts[0].incompleteLastLine);
    EXPECT_FALSE(r.fromTrafficLog);
    EXPECT_EQ(r.MedianOutputRateHz(), 500.0);
    EXPECT_NEAR(r.RowRateHz(), 500.0, 1e-6);
    EXPECT_TRUE(ReadingNotes(r).empty()) << Joined(ReadingNotes(r));
}

// Each click of a unit button puts a header line into the file; the rows below it are in
// that unit. Clicks without rows between them leave only the last unit.
TEST(RecordingReaderTest, UnitHeadersInTheMiddleChangeTheUnitOfTheRowsBelow) {
    TempFolder folder;
    const auto start = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    // SineRows stamps row n at start + n × step, so blocks that carry on the row number carry on
    // the time as well, and no gap appears at the headers.
    const std::string text = HeaderLine(true) + SineRows(0, 10, start, 10ms) + HeaderLine(false) +
                             SineRows(10, 10, start, 10ms) + HeaderLine(false) +
                             SineRows(20, 5, start, 10ms) + HeaderLine(true) + HeaderLine(false) +
                             SineRows(25, 5, start, 10ms) + HeaderLine(true) +
                             SineRows(30, 3, start, 10ms);
    WriteFile(folder / "a.csv", text);
    const RecordingReadResult result = ReadRecording({folder / "a.csv"});
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    EXPECT_EQ(r.Rows(), 33u);
    EXPECT_EQ(r.badLineCount, 0u);
    // Six header lines make three entries: the second false header repeats the unit in force, and
    // the true and false headers before row 25 have no row between them, so neither starts a new
    // entry.
    ASSERT_EQ(r.units.size(), 3u);
    EXPECT_EQ(r.units[0].firstRow, 0u);
    EXPECT_TRUE(r.units[0].unitIsG);
    EXPECT_EQ(r.units[1].firstRow, 10u);
    EXPECT_FALSE(r.units[1].unitIsG);
    EXPECT_EQ(r.units[2].firstRow, 30u);
    EXPECT_TRUE(r.units[2].unitIsG);
    EXPECT_TRUE(r.UnitIsGAt(9));
    EXPECT_FALSE(r.UnitIsGAt(10));
    EXPECT_FALSE(r.UnitIsGAt(29));
    EXPECT_TRUE(r.UnitIsGAt(32));
    EXPECT_TRUE(r.gapRows.empty());
    // 33 rows and 6 header lines.
    EXPECT_EQ(r.parts[0].lines, 39u);
}

// A file still being written ends inside its last row: that row is left out and said.
TEST(RecordingReaderTest, ALastRowWithoutItsLineEndIsLeftOut) {
    TempFolder folder;
    const std::string whole =
        HeaderLine(true) + SineRows(0, 5, LocalTime(2024, 3, 5, 9, 7, 2, 0), 10ms);
    // The search begins at the CR of the final line end, so it skips the last LF and finds that of
    // the row before; one past it is the first byte of the last row.
    const std::size_t lastRow = whole.rfind('\n', whole.size() - 2) + 1;
    // `length` is how many bytes of the file are kept. One byte less leaves a CR without its LF,
    // which already makes the row incomplete, while a cut at lastRow ends on a finished line and
    // merely has one row fewer.
    struct Case {
        const char* name;
        std::size_t length;
        std::size_t rows;
        bool incomplete;
    } cases[] = {
        {"whole", whole.size(), 5, false},
        {"before the line feed", whole.size() - 1, 4, true},
        {"in the time stamp", whole.size() - 8, 4, true},
        {"in the first field", lastRow + 3, 4, true},
        {"after the line feed of the row before", lastRow, 4, false},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "cut.csv", whole.substr(0, c.length));
        const RecordingReadResult result = ReadRecording({folder / "cut.csv"});
        ASSERT_TRUE(result.Done()) << c.name << ": " << result.message;
        const Recording& r = result.recording;
        EXPECT_EQ(r.Rows(), c.rows) << c.name;
        EXPECT_EQ(r.badLineCount, 0u) << c.name;
        EXPECT_EQ(r.parts[0].incompleteLastLine, c.incomplete) << c.name;
        // Bytes of an unfinished row do not count as read, so the incomplete cases all stop at
        // lastRow, wherever the cut lies.
        EXPECT_EQ(r.parts[0].bytesRead, c.incomplete ? lastRow : c.length) << c.name;
        const std::string notes = Joined(ReadingNotes(r));
        EXPECT_EQ(
            notes.find("the last line of cut.csv (line 6) is incomplete") != std::string::npos,
            c.incomplete)
            << c.name << ": " << notes;
    }
}

// Lines that are no row are counted and named with their line numbers; the rows around
// them are read.
TEST(RecordingReaderTest, MalformedRowsAreCountedAndNamedByLine) {
    const auto start = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    const std::string good = SineRows(0, 1, start, 10ms);
    const std::string goodLine = good.substr(0, good.size() - 2);
    // The time stamp is the last field; the stamp cases keep the 22 fields before it and replace
    // only what starts here.
    const std::size_t stamp = goodLine.rfind(',') + 1;
    std::string withNul = goodLine;
    withNul[3] = '\0';
    // `line` is a std::string because one case holds a NUL byte, at which a C string would end.
    // The stamps have month 13, 29 February in a year that is no leap year, and 1000 milliseconds.
    // The last case is a header line with another first column name: it does not pass as a header
    // and fails as a row at field 1.
    struct Case {
        std::string line;
        const char* reason;
    } cases[] = {
        {"", "empty line"},
        {FirstFields(goodLine, 21), "21 fields, 23 expected"},
        {goodLine + ",7", "24 fields, 23 expected"},
        {"abc" + goodLine.substr(goodLine.find(',')), "field 1 (xAcc) is not a number: 'abc'"},
        {goodLine.substr(0, stamp) + "2024-13-5 9:7:2'0 ",
         "field 23 (Time) is not a time stamp: '2024-13-5 9:7:2'0 '"},
        {goodLine.substr(0, stamp) + "2023-2-29 9:7:2'0 ", "is not a time stamp"},
        {goodLine.substr(0, stamp) + "2024-3-5 9:7:2'1000 ", "is not a time stamp"},
        {withNul, "holds NUL bytes"},
        {std::string(70 * 1024, '7'), "longer than 64 KiB"},
        {HeaderLine(true).replace(0, 4, "yAcc").substr(0, HeaderLine(true).size() - 2),
         "field 1 (xAcc) is not a number: 'yAcc(g)'"},
    };
    std::string text = HeaderLine(true);
    std::size_t rows = 0;
    for (const Case& c : cases) {
        text += SineRows(rows++, 1, start, 10ms) + c.line + "\r\n";
    }
    text += SineRows(rows++, 1, start, 10ms);
    TempFolder folder;
    WriteFile(folder / "bad.csv", text);

    const RecordingReadResult result = ReadRecording({folder / "bad.csv"});
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    EXPECT_EQ(r.Rows(), rows);
    const std::size_t count = std::size(cases);
    ASSERT_EQ(r.badLineCount, count);
    ASSERT_EQ(r.badLines.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(r.badLines[i].line, 3 + 2 * i) << cases[i].reason;
        EXPECT_NE(r.badLines[i].reason.find(cases[i].reason), std::string::npos)
            << r.badLines[i].reason;
    }
    const std::vector<std::string> notes = ReadingNotes(r);
    ASSERT_FALSE(notes.empty());
    // rfind with position 0 matches only at the start of the note. The 10 is the number of cases
    // and the reasons follow their order, so a change to the table changes this text.
    EXPECT_EQ(notes[0].rfind("10 rows could not be read: line 3 (empty line), line 5 (21 fields, "
                             "23 expected), line 7 (24 fields, 23 expected), ",
                             0),
              0u)
        << notes[0];
    EXPECT_NE(notes[0].find("and 5 more"), std::string::npos) << notes[0];
    // The good rows keep their values; a bad line takes no row's place.
    EXPECT_EQ(r.values[kAccX][1],
              std::strtod(std::string(test::SineTexts(1, 100)[0]).c_str(), nullptr));
}

// Anything that is not a recording gets a clear refusal naming the file.
TEST(RecordingReaderTest, WhatIsNotARecordingIsRefusedWithAReason) {
    TempFolder folder;
    const std::string rows = SineRows(0, 3, LocalTime(2024, 3, 5, 9, 7, 2, 0), 10ms);
    WriteFile(folder / "empty.csv", "");
    // The length 20 is passed because the literal holds NUL bytes; without it the string would end
    // at the first one, after 8 bytes.
    WriteFile(folder / "picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x03\x20", 20));
    WriteFile(folder / "zeros.bin", std::string(4096, '\0'));
    WriteFile(folder / "notes.txt", "Vibration notes\nmachine 4 looked fine\n");
    WriteFile(folder / "rows.csv", rows);
    WriteFile(folder / "torn.csv", HeaderLine(true).substr(0, 30));
    WriteFile(folder / "long.txt", std::string(300 * 1024, 'x'));
    std::filesystem::create_directory(folder / "folder.csv");
    // Nobody writes to this FIFO, and a plain blocking open for reading would wait for a writer,
    // so the reader has to refuse it without hanging.
    ASSERT_EQ(mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
    // The outcome separates files whose content is wrong (NotARecording) from paths that give no
    // regular file to read (CannotOpen); a name ending in .csv helps neither the folder nor the
    // pipe.
    struct Case {
        std::string file;
        ReadOutcome outcome;
        const char* message;
    } cases[] = {
        {"empty.csv", ReadOutcome::NotARecording, "is empty: not a recording"},
        {"picture.png", ReadOutcome::NotARecording, "is neither a recording"},
        {"zeros.bin", ReadOutcome::NotARecording, "holds binary data (NUL bytes)"},
        {"notes.txt", ReadOutcome::NotARecording, "is neither a recording (it has no header line)"},
        {"rows.csv", ReadOutcome::NotARecording, "its first line is not a header line"},
        {"torn.csv", ReadOutcome::NotARecording, "holds no complete line"},
        {"long.txt", ReadOutcome::NotARecording, "first line does not end within 256 KiB"},
        {"folder.csv", ReadOutcome::CannotOpen, "is a folder, not a file"},
        {"pipe.csv", ReadOutcome::CannotOpen, "is not a regular file"},
        {"missing.csv", ReadOutcome::CannotOpen, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const RecordingReadResult result = ReadRecording({folder / c.file});
        EXPECT_EQ(result.outcome, c.outcome) << c.file << ": " << result.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("/" + c.file + "'"), std::string::npos) << result.message;
        EXPECT_EQ(result.recording.Rows(), 0u) << c.file;
    }
    // An empty list of paths has an outcome of its own, apart from those for bad files.
    EXPECT_EQ(ReadRecording({}).outcome, ReadOutcome::BadRequest);
}

// On Linux ru_maxrss is in KiB and is the highest value the process has reached so far, so it
// never falls. The difference of two calls is the growth beyond the earlier peak.
long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A sparse file of 2 GiB (truncate -s 2G) is refused from its first block; a recording
// followed by a hole is read past the hole with the memory of one block.
TEST(RecordingReaderTest, SparseFilesAreRefusedOrReadWithBoundedMemory) {
    TempFolder folder;
    const std::string sparse = folder / "sparse.csv";
    WriteFile(sparse, "");
    // Growing a file this way fills it with NUL bytes, which take no disk space where the file
    // system supports holes. std::uintmax_t keeps the shift from overflowing an int.
    std::filesystem::resize_file(sparse, std::uintmax_t{2} << 30);
    const RecordingReadResult refused = ReadRecording({sparse});
    // This file is over the 1 GiB limit too, yet the answer is NotARecording: the start of the
    // content is judged before the size. The next file has a proper start and so gets TooLarge.
    EXPECT_EQ(refused.outcome, ReadOutcome::NotARecording);
    EXPECT_NE(refused.message.find("binary data (NUL bytes)"), std::string::npos)
        << refused.message;

    const std::string holed = folder / "VT5300_20240305090702.csv";
    WriteFile(holed, HeaderLine(true) + SineRows(0, 2, LocalTime(2024, 3, 5, 9, 7, 2, 0), 10ms));
    std::filesystem::resize_file(holed, std::uintmax_t{2} << 30);
    const RecordingReadResult tooLarge = ReadRecording({holed});
    EXPECT_EQ(tooLarge.outcome, ReadOutcome::TooLarge);
    EXPECT_NE(tooLarge.message.find("is 2.00 GiB: recordings over 1.00 GiB in all are not opened"),
              std::string::npos)
        << tooLarge.message;

    std::filesystem::resize_file(holed, std::uintmax_t{256} << 20);
    const long before = PeakResidentKiB();
    const RecordingReadResult read = ReadRecording({holed});
    ASSERT_TRUE(read.Done()) << read.message;
    EXPECT_EQ(read.recording.Rows(), 2u);
    EXPECT_EQ(read.recording.badLineCount, 0u);
    // The hole follows the line feed of the second row and has none itself, so it counts as one
    // unfinished last line and not as a bad line.
    EXPECT_TRUE(read.recording.parts[0].incompleteLastLine);
    // 32 MiB is far below the 256 MiB of the file, so gathering the endless line in memory would
    // fail here.
    EXPECT_LT(PeakResidentKiB() - before, 32 * 1024) << "KiB more at the peak";
}

// Rows stamped earlier than the row above (the clock set back an hour, a small step back)
// are counted; the axis runs on one row interval after the row above. A pause is a gap.
TEST(RecordingReaderTest, TimeGoingBackIsCountedAndAPauseIsAGap) {
    const auto start = LocalTime(2024, 3, 5, 10, 30, 0, 0);
    std::string text = HeaderLine(true);
    RowStamp stamp;
    const auto row = [&](std::chrono::system_clock::time_point when, const char* rate) {
        AppendCsvRow(text, test::SineTexts(0, 100), rate, stamp, when);
    };
    auto t = start;
    for (int i = 0; i < 10; ++i, t += 10ms) {
        row(t, "100");  // rows 0-9
    }
    // t already stands one step past row 9, so row 10 is stamped 3600000 - 10 = 3599990 ms before
    // row 9, not a full hour. Likewise row 20 comes 5010 ms after row 19.
    t -= 1h;
    for (int i = 0; i < 10; ++i, t += 10ms) {
        row(t, "100");  // rows 10-19: the clock went back an hour before row 10
    }
    t += 5s;
    for (int i = 0; i < 10; ++i, t += 10ms) {
        row(t, "100");  // rows 20-29: a pause of 5 s before row 20
    }
    t -= 15ms;
    row(t, "100");  // row 30: 5 ms back
    row(t, "100");  // row 31: the same millisecond
    TempFolder folder;
    WriteFile(folder / "a.csv", text);

    const RecordingReadResult result = ReadRecording({folder / "a.csv"});
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    ASSERT_EQ(r.Rows(), 32u);
    // Row 31 has the stamp of row 30: a step of 0 is neither a backward step nor a gap.
    ASSERT_EQ(r.backwardSteps.size(), 2u);
    EXPECT_EQ(r.backwardSteps[0].row, 10u);
    EXPECT_EQ(r.backwardSteps[0].milliseconds, 3600000 - 10);
    EXPECT_EQ(r.backwardSteps[1].row, 30u);
    EXPECT_EQ(r.backwardSteps[1].milliseconds, 5);
    EXPECT_EQ(r.gapRows, std::vector<std::size_t>{20});
    for (std::size_t i = 1; i < r.Rows(); ++i) {
        const double step = r.seconds[i] - r.seconds[i - 1];
        // Rows 10 and 30 go back in their stamps but advance 0.01 s on this axis; row 20 keeps its
        // pause and row 31 its step of 0. stampMs, checked below, keeps the jump as written.
        const double expected = i == 20 ? 5.01 : i == 31 ? 0.0 : 0.01;
        EXPECT_NEAR(step, expected, 1e-9) << "row " << i;
    }
    EXPECT_EQ(r.stampMs[10] - r.stampMs[9], 10 - 3600000);
    const std::string notes = Joined(ReadingNotes(r));
    // The notes count rows from 1, so index 10 is row 11 and index 30 is row 31.
    EXPECT_NE(notes.find("the time stamps go back 2 times (clock set back or summer time): row "
                         "11 by 3599.990 s, row 31 by 0.005 s"),
              std::string::npos)
        << notes;
}

// The output rate field of a recording's first second is "0": until a rate is known, only
// a step over 2 s is a gap; afterwards five row intervals, but at least 0.5 s.
TEST(RecordingReaderTest, GapsFollowTheOutputRate) {
    const auto start = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    // Each limit is tried from both sides: 1500 and 2100 ms against 2 s; 400 and 600 against 0.5
    // s, as five intervals at 1000 Hz are only 5 ms; 900 and 1100 against 5 × 200 ms = 1 s at 5
    // Hz. The 900 ms step also shows that a row's own rate counts: by the rate of the row before
    // it would be a gap.
    struct Step {
        int ms;
        const char* rate;
        bool gap;
    } steps[] = {{0, "0", false},     {1500, "0", false}, {2100, "0", true}, {400, "1000", false},
                 {600, "1000", true}, {900, "5", false},  {1100, "5", true}};
    std::string text = HeaderLine(true);
    RowStamp stamp;
    auto t = start;
    std::vector<std::size_t> gaps;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        t += std::chrono::milliseconds(steps[i].ms);
        AppendCsvRow(text, test::SineTexts(i, 100), steps[i].rate, stamp, t);
        if (steps[i].gap) {
            gaps.push_back(i);
        }
    }
    TempFolder folder;
    WriteFile(folder / "a.csv", text);
    const RecordingReadResult result = ReadRecording({folder / "a.csv"});
    ASSERT_TRUE(result.Done()) << result.message;
    EXPECT_EQ(result.recording.gapRows, gaps);
}

// Progress comes every few thousand rows with the share read; a cancel ends the reading
// with nothing half-built.
TEST(RecordingReaderTest, ProgressIsToldAndACancelLeavesNothing) {
    TempFolder folder;
    const std::string path = folder / "a.csv";
    test::SineRecordingPlan plan;
    plan.start = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    // With `bytes` set the writer ignores `rows` and goes on until 10 MiB are reached, so the row
    // count comes from its return value.
    plan.bytes = 10u << 20;
    const std::size_t rows = test::WriteSineRecording(path, plan);

    std::vector<std::pair<double, std::size_t>> calls;
    RecordingReadOptions options;
    options.progress = [&](double fraction, std::size_t rowsSoFar) {
        calls.emplace_back(fraction, rowsSoFar);
    };
    const RecordingReadResult done = ReadRecording({path}, options);
    ASSERT_TRUE(done.Done()) << done.message;
    ASSERT_GE(calls.size(), rows / 4096);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i].first, calls[i - 1].first);
        EXPECT_GE(calls[i].second, calls[i - 1].second);
    }
    EXPECT_EQ(calls.back().first, 1.0);
    EXPECT_EQ(calls.back().second, rows);

    std::atomic<bool> cancel{false};
    std::size_t callsAfterCancel = 0;
    options.cancel = &cancel;
    // The first call adds 0 and then sets the flag, so any further call would add 1. A count of 0
    // shows that the reader stops without another report.
    options.progress = [&](double, std::size_t) {
        callsAfterCancel += cancel ? 1 : 0;
        cancel = true;
    };
    const RecordingReadResult cancelled = ReadRecording({path}, options);
    EXPECT_EQ(cancelled.outcome, ReadOutcome::Cancelled);
    EXPECT_EQ(cancelled.message, "cancelled");
    EXPECT_EQ(cancelled.recording.Rows(), 0u);
    EXPECT_EQ(cancelled.recording.parts.size(), 0u);
    EXPECT_EQ(callsAfterCancel, 0u);

    // Also a file shorter than one check: the flag is looked at before the end.
    WriteFile(folder / "short.csv", HeaderLine(true) + SineRows(0, 3, plan.start, 10ms));
    // `cancel` is still true from the reading before, so this one starts with the flag already
    // set.
    EXPECT_EQ(ReadRecording({folder / "short.csv"}, options).outcome, ReadOutcome::Cancelled);
}

// As the window uses it: the reading on a thread of its own, the cancel from another.
TEST(RecordingReaderTest, ACancelFromAnotherThreadEndsAReadingOnItsOwnThread) {
    TempFolder folder;
    const std::string path = folder / "a.csv";
    test::SineRecordingPlan plan;
    plan.start = LocalTime(2024, 3, 5, 9, 7, 2, 0);
    plan.bytes = 8u << 20;
    test::WriteSineRecording(path, plan);

    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> reports{0};
    RecordingReadOptions options;
    options.cancel = &cancel;
    options.progress = [&](double, std::size_t) {
        ++reports;
        // Hold the reading until the cancel is seen, so it cannot end first.
        while (!cancel) {
            std::this_thread::yield();
        }
    };
    RecordingReadResult result;
    std::thread reading([&] { result = ReadRecording({path}, options); });
    // The cancel must wait for the first report: set earlier, it could end the reading before any
    // report, and the count of 1 below would fail.
    while (reports == 0) {
        std::this_thread::yield();
    }
    cancel = true;
    // Join before looking at `result`: it is a plain object written by the other thread, and only
    // the join orders that write before the checks.
    reading.join();
    EXPECT_EQ(result.outcome, ReadOutcome::Cancelled);
    EXPECT_EQ(result.recording.Rows(), 0u);
    // The callback returns only once the flag is set, so a second report would mean that the
    // reader went on after the cancel.
    EXPECT_EQ(reports, 1u);
}

}  // namespace
}  // namespace velmora
