#pragma once

#include <ctime>
#include <string>

namespace velmora {

// A recording file's path: <dataPath>/<model>_<YYYYmmddHHMMSS>.csv in local time.
// The model part is cleaned so that a setting can never place the file elsewhere.
std::string BuildRecordFilePath(const std::string& dataPath, const std::string& modelName,
                                std::time_t when);

// The path of a file that continues the recording at `currentPath` (after a rotation or a
// failed open): the same folder and model, named with the local time `when`.
std::string FollowUpRecordFilePath(const std::string& currentPath, std::time_t when);

// The n-th name a recording may take for `path` when the names before are taken (a file
// of another recording begun in the same second): n = 1 is `path` itself, 2 gives
// "<model>_<YYYYmmddHHMMSS>_2.csv", and so on.
std::string NumberedRecordFilePath(const std::string& path, int n);

// The model as it may stand in a file name: every character other than a letter,
// a digit, "-" or "_" becomes "_".
std::string FileNameSafeModel(const std::string& modelName);

// The default data folder: "data" beside the program's folder
// (/opt/x/bin/velmora gives /opt/x/data).
std::string DefaultDataPath(const std::string& programFilePath);

}  // namespace velmora
