/*
 * Runs the simulator and the recorder against each other to get a CSV recording, and cuts such a
 * recording in two as a rotation would. RecordSimulator hands the simulator's link to the recorder
 * and returns the one file found in the data folder, a path that SplitAsRotated can take. A failed
 * start or recording comes back as an empty path with a reason, while SplitAsRotated reports
 * nothing and needs a recording that has rows.
 */
#include "sim_recording.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim_process.h"

namespace velmora::test {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The temporary stream closes at the end of the statement, so the file can be read back as soon as
// this returns. An existing file is replaced.
void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string RecordSimulator(const std::string& cli, const std::string& folder, int seconds,
                            std::string* why, const std::vector<std::string>& simArguments) {
    char signal[160];
    // %g drops trailing zeros: the sines give "x=12.5:0.04,y=25:0.03,z=40:0.03".
    std::snprintf(signal, sizeof signal, "x=%g:%g,y=%g:%g,z=%g:%g", kRecordedSines[0].frequency,
                  kRecordedSines[0].amplitude, kRecordedSines[1].frequency,
                  kRecordedSines[1].amplitude, kRecordedSines[2].frequency,
                  kRecordedSines[2].amplitude);
    std::vector<std::string> arguments = {"--mode",     "auto",    "--rate",
                                          std::to_string(int(kRecordedRate)),
                                          "--protocol", "Modbus03", "--model",
                                          "VT5300",     "--signal", signal};
    arguments.insert(arguments.end(), simArguments.begin(), simArguments.end());
    // Must stay in scope until the recorder has ended, since the recorder reads from its link.
    simtest::SimProcess sim(arguments);
    if (!sim.started()) {
        *why = "velmora-sim did not start";
        return {};
    }
    const std::string data = folder + "/data";
    // The time passed is 25 s more than the recording: 10 seconds give 35000 ms.
    const auto record = simtest::RunProgram(
        {cli, "record", "--port", sim.link(), "--protocol", "Modbus03", "--model", "VT5300",
         "--out", data, "--duration", std::to_string(seconds)},
        std::chrono::milliseconds{(seconds + 25) * 1000});
    if (record.exitCode != 0) {
        *why =
            "velmora-cli record ended with " + std::to_string(record.exitCode) + ": " + record.err;
        return {};
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        files.push_back(entry.path().string());
    }
    // Directory order is unspecified, so front() is a definite answer only when there is exactly
    // one file.
    if (files.size() != 1) {
        *why = "velmora-cli record wrote " + std::to_string(files.size()) + " files";
        return {};
    }
    return files.front();
}

std::vector<std::string> SplitAsRotated(const std::string& path, const std::string& folder,
                                        double share) {
    const std::string text = FileText(path);
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::string header = text.substr(0, headerEnd);
    std::vector<std::size_t> rowStarts;
    // Needs a newline after the last row: the step past it then equals text.size() and ends the
    // loop.
    for (std::size_t at = headerEnd; at < text.size(); at = text.find('\n', at) + 1) {
        rowStarts.push_back(at);
    }
    // share must be below 1. With 200 rows and 0.5 the cut is at row index 100, so rows 0 to 99
    // stay in the first part.
    const std::size_t cut = rowStarts[static_cast<std::size_t>(share * rowStarts.size())];
    // The second part is named after its first row's stamp: "2026-12-15 20:45:53'123 ".
    const std::string firstRow = text.substr(cut, text.find('\n', cut) - cut);
    const std::string stamp = firstRow.substr(firstRow.rfind(',') + 1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Parsing stops after the seconds, so the milliseconds are ignored: the stamp above gives
    // VT5300_20261215204553.csv.
    std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    char name[64];
    std::snprintf(name, sizeof name, "VT5300_%04d%02d%02d%02d%02d%02d.csv", year, month, day, hour,
                  minute, second);
    const std::string first = folder + "/" + std::filesystem::path(path).filename().string();
    const std::string next = folder + "/" + name;
    // The first part already begins with the header line. If folder is the recording's own, this
    // replaces the recording, whose text is in memory by now.
    PutFile(first, text.substr(0, cut));
    PutFile(next, header + text.substr(cut));
    return {first, next};
}

}  // namespace velmora::test
