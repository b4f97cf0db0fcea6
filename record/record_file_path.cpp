/*
 * Builds the paths of recording files and takes them apart again. A new name is the cleaned model,
 * '_' and a local time stamp; a follow-up name is made by stripping the stamp, and a number if
 * there is one, from the current name and stamping what is left anew. Everything works on the text
 * of the path alone, and the disk is never consulted.
 */
#include "record_file_path.h"

namespace velmora {
namespace {

std::string CutAtLastSeparator(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IsFileNameSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::string RecordFileName(const std::string& modelName, std::time_t when) {
    char stamp[32] = "";
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0) {
        // The array's contents are unspecified after a failed strftime, so it is emptied; the name
        // is then the model followed by "_.csv".
        stamp[0] = '\0';
    }
    return FileNameSafeModel(modelName) + "_" + stamp + ".csv";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool AllDigits(const std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // An empty range is no number, so a stem ending in '_' is not taken as numbered.
    return end > begin;
}

// Whether `stem` ends in "_<YYYYmmddHHMMSS>".
bool EndsInTimeStamp(const std::string& stem) {
    constexpr size_t kDigits = 14;
    return stem.size() >= kDigits + 1 && stem[stem.size() - kDigits - 1] == '_' &&
           AllDigits(stem, stem.size() - kDigits, stem.size());
}

// "VT5100_20240305090702" and "VT5100_20240305090702_2" give "VT5100".
std::string WithoutTimeStamp(std::string stem) {
    const auto number = stem.find_last_of('_');
    // The number goes only if a stamp stands before it: "VT5100_2" stays whole, because "VT5100"
    // does not end in a stamp. For a stem ending in the stamp itself this test fails too, and the
    // next one cuts its 15 characters, '_' and 14 digits.
    if (number != std::string::npos && AllDigits(stem, number + 1, stem.size()) &&
        EndsInTimeStamp(stem.substr(0, number))) {
        stem.resize(number);
    }
    if (EndsInTimeStamp(stem)) {
        stem.resize(stem.size() - 15);
    }
    return stem;
}

}  // namespace

std::string FileNameSafeModel(const std::string& modelName) {
    std::string safe = modelName;
    for (char& c : safe) {
        if (!IsFileNameSafe(c)) {
            c = '_';
        }
    }
    return safe;
}

std::string BuildRecordFilePath(const std::string& dataPath, const std::string& modelName,
                                std::time_t when) {
    return dataPath + "/" + RecordFileName(modelName, when);
}

std::string FollowUpRecordFilePath(const std::string& currentPath, std::time_t when) {
    const auto cut = currentPath.find_last_of('/');
    std::string stem = cut == std::string::npos ? currentPath : currentPath.substr(cut + 1);
    if (EndsWith(stem, ".csv")) {
        stem.resize(stem.size() - 4);
    }
    // Without the stripping, each rotation would add another stamp to the name.
    const std::string name = RecordFileName(WithoutTimeStamp(stem), when);
    return cut == std::string::npos ? name : currentPath.substr(0, cut + 1) + name;
}

std::string NumberedRecordFilePath(const std::string& path, int n) {
    if (n <= 1) {
        return path;
    }
    const auto cut = path.find_last_of('/');
    // After a '/', the name must have something before ".csv": in "d/.csv" the difference is
    // exactly 5, so the number goes at the end, giving "d/.csv_2".
    const bool csv = EndsWith(path, ".csv") && (cut == std::string::npos || path.size() - cut > 5);
    const size_t end = csv ? path.size() - 4 : path.size();
    return path.substr(0, end) + "_" + std::to_string(n) + path.substr(end);
}

std::string DefaultDataPath(const std::string& programFilePath) {
    // The first cut removes the program's name, the second its folder.
    return CutAtLastSeparator(CutAtLastSeparator(programFilePath)) + "/data";
}

}  // namespace velmora
