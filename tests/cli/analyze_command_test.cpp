// velmora-cli analyze on recordings that velmora-cli record made of velmora-sim: the JSON
// read by Python's json module and checked against pandas, numpy and scipy on the same
// file and against the sines sent; rotated parts; damaged and foreign files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim_process.h"
#include "sim_recording.h"

namespace velmora {
namespace {

using simtest::RunProgram;
using simtest::RunResult;
using simtest::TempDir;
using std::chrono::milliseconds;

// Runs the analyze command as a separate program and judges it by exit code, standard output and
// standard error. The suite makes one simulator recording before its first test, and the tests
// share it without changing it; files derived from it go into a folder of each test's own. Results
// are checked against a reference script, against other runs of the command, and against figures
// that follow from the sines sent. Analyze puts the program and subcommand in front of the
// arguments given, so callers pass only files and options, and gives a run 30 seconds.
RunResult Analyze(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {VELMORA_CLI, "analyze"});
    return RunProgram(arguments, milliseconds{30000});
}

class AnalyzeCommandTest : public ::testing::Test {
  protected:
    // The folder comes first because the recording is made inside it. A failure here is not
    // asserted: recording_ stays empty, and why_ keeps the reason for SetUp to print.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        recording_ = test::RecordSimulator(VELMORA_CLI, folder_->path(), 5, &why_);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
    // path.
    void SetUp() override { ASSERT_FALSE(recording_.empty()) << why_; }

    // The JSON of a run, saved for the reference script.
    std::string SaveJson(const RunResult& run, const std::string& name) {
        const std::string path = own_.File(name);
        test::PutFile(path, run.out);
        return path;
    }

    static std::unique_ptr<TempDir> folder_;
    static std::string recording_;
    static std::string why_;
    // GoogleTest builds a new fixture object for each test, so unlike the static folder_ this one
    // is not shared, and file names may repeat between tests.
    TempDir own_;
};

std::unique_ptr<TempDir> AnalyzeCommandTest::folder_;
std::string AnalyzeCommandTest::recording_;
std::string AnalyzeCommandTest::why_;

TEST_F(AnalyzeCommandTest, JsonAgreesWithPandasAndTheSines) {
    // Each stretch is written twice, as options for the command and as from and to for the
    // reference script. Both must name the same span, or the two would compute over different
    // rows.
    const struct {
        std::vector<std::string> stretch;
        const char* from;
        const char* to;
    } cases[] = {{{"--from", "0", "--to", "4.5"}, "0", "4.5"},
                 {{"--from", "1.25", "--to", "4"}, "1.25", "4"}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {recording_, "--json"};
        arguments.insert(arguments.end(), c.stretch.begin(), c.stretch.end());
        const RunResult run = Analyze(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string json = SaveJson(run, "analyze.json");
        const std::string plan =
            R"({"rate": 200, "segment": 1024, "sines": [[12.5, 0.04], [25, 0.03], [40, 0.03]],)"
            R"( "profile": [1.4, 2.8, 4.5]})";
        // The script's exit code is its verdict; what it prints and the JSON it judged appear only
        // when the check fails.
        const RunResult check = RunProgram({VELMORA_REFERENCE_PYTHON, VELMORA_ANALYZE_REFERENCE,
                                            json, recording_, c.from, c.to, plan},
                                           milliseconds{60000});
        EXPECT_EQ(check.exitCode, 0) << c.from << " to " << c.to << ":\n"
                                     << check.out << check.err << "\n"
                                     << run.out;
    }
}

TEST_F(AnalyzeCommandTest, TheTableSaysTheSameAsTheJson) {
    const RunResult json = Analyze({recording_, "--json"});
    const RunResult table = Analyze({recording_});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const auto parsed = nlohmann::json::parse(json.out);
    char rms[32];
    // The table is searched as text, so the JSON number is first rounded to the six decimals
    // expected there.
    std::snprintf(rms, sizeof rms, "%.6f", parsed["axes"]["X"]["rms"].get<double>());
    EXPECT_NE(table.out.find(rms), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("iso20816-3-group2-rigid"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("12.500"), std::string::npos) << table.out;
}

// The recording cut in two as the recorder rotates it, given newest part first, gives
// the very figures of the whole file.
TEST_F(AnalyzeCommandTest, ARotatedRecordingIsAnalysedAsOne) {
    const std::vector<std::string> parts = test::SplitAsRotated(recording_, own_.path(), 0.55);
    const RunResult whole = Analyze({recording_, "--json"});
    // The parts go in as newest, then oldest. The check that "file" is parts[0] therefore shows
    // that the command orders the parts itself and does not keep the order of its arguments.
    const RunResult joined = Analyze({parts[1], parts[0], "--json"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    auto a = nlohmann::json::parse(whole.out);
    auto b = nlohmann::json::parse(joined.out);
    EXPECT_EQ(b["files"].size(), 2u);
    EXPECT_EQ(b["file"], parts[0]);
    // The file names must differ between the two runs, so they are removed before comparing. All
    // the rest has to be equal without any tolerance, since both runs see the same rows.
    for (auto* json : {&a, &b}) {
        json->erase("file");
        json->erase("files");
    }
    EXPECT_EQ(a, b);
}

TEST_F(AnalyzeCommandTest, OptionsChangeTheSpectrumAndTheZones) {
    const RunResult flat = Analyze({recording_, "--json", "--window", "flattop", "--segment", "512",
                                    "--overlap", "75", "--profile", "iso10816-1-class1"});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    const auto json = nlohmann::json::parse(flat.out);
    EXPECT_EQ(json["window"], "flattop");
    EXPECT_EQ(json["segment"], 512);
    // The overlap is asked for in percent but reported in rows: 75 % of 512 is 384.
    EXPECT_EQ(json["overlap"], 384);
    EXPECT_EQ(json["profile"], "iso10816-1-class1");
    // 3.53 mm/s is C for class 1 (1.8 to 4.5), 1.32 mm/s B (0.71 to 1.8).
    EXPECT_EQ(json["axes"]["X"]["zone"], "C");
    // The velocities follow from the sines. For X, 0.04 g is 0.392 m/s2; divided by 2 pi 12.5 Hz
    // that is 4.99 mm/s peak, or 3.53 mm/s rms. For Y, 0.03 g at 25 Hz gives 1.32 mm/s. A change
    // to the simulator's sines moves these zones.
    EXPECT_EQ(json["axes"]["Y"]["zone"], "B");
    // The tolerance is one spectrum line, 0.39 Hz at this shorter segment.
    EXPECT_NEAR(json["axes"]["X"]["peaks"][0]["frequency_hz"].get<double>(), 12.5, 200.0 / 512);

    const RunResult custom = Analyze({recording_, "--json", "--profile", "custom:1,2,3"});
    ASSERT_EQ(custom.exitCode, 0) << custom.err;
    // 3.53 mm/s lies above the last custom limit of 3, hence D.
    EXPECT_EQ(nlohmann::json::parse(custom.out)["axes"]["X"]["zone"], "D");
}

// What the reader makes of damaged and foreign files, as the command reports it.
TEST_F(AnalyzeCommandTest, DamagedAndForeignFiles) {
    const std::string text = test::FileText(recording_);
    // One past a newline, so both halves consist of whole lines and the second begins with a full
    // row.
    const std::size_t middle = text.find('\n', text.size() / 2) + 1;
    // The second half in m/s2 below a header line of its own, as after a unit switch.
    std::string switched = text.substr(0, middle) +
                           "xAcc(m/s2),yAcc(m/s2),zAcc(m/s2),xFre(HZ),yFre(HZ),zFre(HZ),xVel(m/"
                           "s),yVel(m/s),zVel(m/s),xDisp(m),yDisp(m),zDisp(m),xDc(m/s2),yDc(m/"
                           "s2),zDc(m/s2),xAc(m/s2),yAc(m/s2),zAc(m/s2),xVp(m/s2),yVp(m/s2),zVp(m/"
                           "s2),Output(HZ),Time\r\n";
    // Relies on the last row ending in a newline too: end is then text.size() and the loop stops.
    for (std::size_t at = middle; at < text.size();) {
        const std::size_t end = text.find('\n', at) + 1;
        std::string row = text.substr(at, end - at);
        char scaled[3][32];
        double values[3];
        std::sscanf(row.c_str(), "%lf,%lf,%lf", &values[0], &values[1], &values[2]);
        std::string rest = row;
        // Each pass converts one acceleration from g to m/s2 (0.04 becomes 0.392266) and drops one
        // field from rest. After three passes rest holds the remaining columns, unscaled, with the
        // row's own line ending.
        for (int axis = 0; axis < 3; ++axis) {
            std::snprintf(scaled[axis], sizeof scaled[axis], "%.6f", values[axis] * 9.80665);
            rest = rest.substr(rest.find(',') + 1);
        }
        switched += std::string(scaled[0]) + "," + scaled[1] + "," + scaled[2] + "," + rest;
        at = end;
    }
    // A short line, and a row whose first field is no number.
    const std::string withBadRows =
        text.substr(0, middle) + "1,2,3\r\n" + "x" + text.substr(middle + 1);

    struct Case {
        const char* name;
        std::string content;  // written to the file
        int exitCode;
        const char* says;  // on standard error
    };
    // Damage inside a real recording still gives a result and exit code 0, while content that is
    // no recording, or has no rows, gives 2. The binary case passes its length, 9, because a
    // string built from the bare literal would end at the first zero byte. Its literal is split
    // after \x7f because the E that follows would be read as another hex digit.
    const std::vector<Case> cases = {
        {"cut in a row", text.substr(0, text.size() - 20), 0, "is incomplete and was left out"},
        {"unit header in the middle", switched, 0, ""},
        {"bad rows", withBadRows, 0, "rows could not be read: line"},
        {"empty", "", 2, "is empty: not a recording"},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\0\x01\x02",
                     9) +
             std::string(4000, '\0'),
         2, "binary data"},
        {"another text", "time,value\n1,2\n", 2, "is not a recording"},
        {"a traffic log", "Rx: 01 03 30 00 00\n", 2, "decode"},
        {"a header line only", text.substr(0, text.find('\n') + 1), 2, "holds no rows yet"},
    };
    const RunResult reference = Analyze({recording_, "--json"});
    ASSERT_EQ(reference.exitCode, 0);
    const auto referenceJson = nlohmann::json::parse(reference.out);
    for (const Case& c : cases) {
        // One name serves all the cases, so only the content can make the results differ.
        const std::string path = own_.File("VT5300_20261215000000.csv");
        test::PutFile(path, c.content);
        const RunResult run = Analyze({path, "--json"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        // A refused file must leave standard output empty, so that a program reading the JSON
        // never gets half a result. There is then nothing to parse.
        if (run.exitCode != 0) {
            EXPECT_TRUE(run.out.empty()) << c.name;
            continue;
        }
        const auto json = nlohmann::json::parse(run.out);
        // This holds for the switched file as well: its second half has to be converted back to g.
        // Taken as it stands, that half would be 9.8 times too large and put the rms far outside
        // the tolerance below.
        EXPECT_EQ(json["unit"], "g") << c.name;
        // The rows read give the figures of the whole file within what a row more or
        // less and the rounding of the m/s2 values change.
        EXPECT_NEAR(json["axes"]["X"]["rms"].get<double>(),
                    referenceJson["axes"]["X"]["rms"].get<double>(), 2e-4)
            << c.name;
        EXPECT_NEAR(json["axes"]["X"]["peaks"][0]["frequency_hz"].get<double>(), 12.5, 0.2)
            << c.name;
    }
}

TEST_F(AnalyzeCommandTest, FilesThatCannotBeReadAndBadArguments) {
    const std::string sparse = own_.File("VT5300_20261215000001.csv");
    {
        std::FILE* file = std::fopen(sparse.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Sets the size to 2 GiB without writing data; the whole file reads as zero bytes. The
        // shift is done in off_t because 2 << 30 does not fit a 32-bit int.
        ASSERT_EQ(ftruncate(fileno(file), off_t{2} << 30), 0);
        std::fclose(file);
    }
    // A recording whose file has grown to 2 GiB of holes after its rows.
    const std::string grown = own_.File("VT5300_20261215000002.csv");
    test::PutFile(grown, test::FileText(recording_));
    ASSERT_EQ(truncate(grown.c_str(), off_t{2} << 30), 0);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    };
    // Code 5 is for paths that cannot be opened or read as a file and for recordings over the size
    // limit, 2 for bad arguments and unusable content. The sparse file is also over the limit, yet
    // is expected to be reported as binary data, so content is judged before size.
    const std::vector<Case> cases = {
        {{own_.File("missing.csv")}, 5, "cannot open"},
        {{own_.path()}, 5, "is a folder"},
        {{sparse}, 2, "binary data"},
        {{grown}, 5, "recordings over 1.00 GiB"},
        {{}, 2, "no FILE given"},
        {{recording_, "--segment", "8"}, 2, "--segment"},
        {{recording_, "--segment", "1024x"}, 2, "--segment"},
        {{recording_, "--window", "kaiser"}, 2, "unknown window"},
        {{recording_, "--overlap", "95"}, 2, "--overlap"},
        {{recording_, "--profile", "iso-nothing"}, 2, "unknown profile"},
        {{recording_, "--profile", "custom:3,2,1"}, 2, "custom profile"},
        {{recording_, "--from", "4", "--to", "2"}, 2, "--to must lie after --from"},
        {{recording_, "--from", "-1"}, 2, "bad --from"},
        {{recording_, "--from", "100"}, 2, "no rows from 100.000 s"},
        {{recording_, "--frobnicate"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const RunResult run = Analyze(c.arguments);
        const auto took = std::chrono::steady_clock::now() - started;
        // back() on an empty vector is undefined, and the case without arguments has none.
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments.back();
        EXPECT_EQ(run.exitCode, c.exitCode) << name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << name << ": " << run.err;
        // Tighter than the 30 seconds Analyze allows, so a refusal that comes slowly, above all
        // for the two 2 GiB files, fails here.
        EXPECT_LT(took, std::chrono::seconds(10)) << name;
    }
}

}  // namespace
}  // namespace velmora
