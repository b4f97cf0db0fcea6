// The reader against pandas.read_csv on the same recording: the same rows, the same values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/csv_row.h"
#include "record/recording_reader.h"
#include "record_test_support.h"
#include "recording_samples.h"

namespace velmora {
namespace {

using test::LocalTime;
using test::TempFolder;

// Runs the reference script; its standard output, or a failure naming why.
std::string RunPandas(const std::string& recording, const std::string& out) {
    // Error output is merged into the text, so a Python traceback shows up in the failure message.
    // Any extra line also breaks the caller's exact comparison with the row count.
    const std::string command = std::string(VELMORA_REFERENCE_PYTHON) + " " +
                                VELMORA_PANDAS_SCRIPT + " " + recording + " " + out + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    // pclose waits for the script to end, so its output file is complete before the caller reads
    // it.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n"
                         << text << "\n(setup.sh installs python3-pandas; the test needs it)";
    return text;
}

std::vector<double> ReadDoubles(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The file is bare doubles in this machine's byte order. Division drops an incomplete last
    // value, and a missing file gives an empty vector, which the caller's size check catches.
    std::vector<double> values(bytes.size() / sizeof(double));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

// Rows of sines with a few rows of values a sensor seldom sends between them: large,
// tiny, negative zero, long fixed texts that take the general number parser.
TEST(RecordingPandasTest, SameRowsAndValuesAsPandas) {
    TempFolder folder;
    const std::string path = folder / "VT5400_20240305090702.csv";
    // Row 1010 falls exactly on 00:00:00.000 of the next day, and the last row on 00:00:18.989.
    const auto start = LocalTime(2024, 3, 5, 23, 59, 58, 990);  // over midnight
    std::string text = HeaderLine(true);
    RowStamp stamp;
    const std::size_t rows = 20000;
    for (std::size_t n = 0; n < rows; ++n) {
        ValueTexts texts = test::SineTexts(n, 1000);
        // Picks 21 of the 20000 rows: 5, 1002, 1999 and so on up to 19945.
        if (n % 997 == 5) {
            MeasurementRecord odd = test::SineMeasurement(n, 1000);
            odd.acc = {1e20, -123456.789012, -1e-9};
            // The first value is 2^52 + 1, where neighbouring doubles are a whole unit apart, so a
            // parser that loses the last digit is noticed.
            odd.vel = {4503599627370497.0, 0.0000005, -0.0000004};
            odd.vp = {99999999.9995, -0.0005, 7e15};
            texts.Format(odd, FreSource::Device);
        }
        // The first 1000 rows carry the rate "0", so the rate column is compared with two
        // different values.
        AppendCsvRow(text, texts, n < 1000 ? "0" : "1000", stamp,
                     start + std::chrono::milliseconds(n));
    }
    test::WriteFile(path, text);

    const RecordingReadResult result = ReadRecording({path});
    ASSERT_TRUE(result.Done()) << result.message;
    const Recording& r = result.recording;
    const std::string out = folder / "pandas.f64";
    const std::string printed = RunPandas(path, out);
    ASSERT_EQ(printed, std::to_string(rows) + "\n");
    const std::vector<double> reference = ReadDoubles(out);
    ASSERT_EQ(reference.size(), rows * 23);
    ASSERT_EQ(r.Rows(), rows);
    for (std::size_t n = 0; n < rows; ++n) {
        // The script writes 23 doubles per row: the recorded values first, the output rate at 21
        // and the stamp at 22. The rate of row 2 is therefore at 2 * 23 + 21 = 67.
        const double* expected = &reference[n * 23];
        for (std::size_t i = 0; i < kRecordedValueCount; ++i) {
            // Relative for large values and absolute below 1: 1e20 may differ by 1e8, 0.5 by
            // 1e-12.
            const double tolerance = 1e-12 * std::max(1.0, std::fabs(expected[i]));
            ASSERT_NEAR(r.values[i][n], expected[i], tolerance)
                << "row " << n << " " << RecordedValueName(i);
        }
        // Rate and stamp are whole numbers that a double holds exactly, so no tolerance is needed.
        ASSERT_EQ(r.outputRateHz[n], expected[21]) << "row " << n;
        ASSERT_EQ(static_cast<double>(r.stampMs[n]), expected[22]) << "row " << n;
    }
}

}  // namespace
}  // namespace velmora
