#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// The sines of the recordings the analysis tests study: frequency (Hz) and amplitude (g)
// of X, Y and Z, sent by velmora-sim in Auto-output at kRecordedRate.
struct RecordedSine {
    double frequency;
    double amplitude;
};
inline constexpr RecordedSine kRecordedSines[3] = {{12.5, 0.04}, {25, 0.03}, {40, 0.03}};
inline constexpr double kRecordedRate = 200;

// Records velmora-sim sending those sines for `seconds` with `velmora-cli record
// --duration` into `folder`: the file's path, or empty with the reason in `why`.
// `simArguments` go to the simulator as well (a drift of the amplitudes).
std::string RecordSimulator(const std::string& cli, const std::string& folder, int seconds,
                            std::string* why, const std::vector<std::string>& simArguments = {});

// The recording cut in two as the recorder's rotation cuts it: the rows up to `share` of
// them stay in a file named as the original, the rest go into a file of their own with a
// header line, named after the time of its first row. Written into `folder`; the two
// paths, first part first.
std::vector<std::string> SplitAsRotated(const std::string& path, const std::string& folder,
                                        double share);

// The text of a file; writing a file.
std::string FileText(const std::string& path);
void PutFile(const std::string& path, const std::string& text);

}  // namespace velmora::test
