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
        stamp[0] = '\0';
    }
    return FileNameSafeModel(modelName) + "_" + stamp + ".csv";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "VT5100_20240305090702" gives "VT5100".
std::string WithoutTimeStamp(const std::string& stem) {
    constexpr size_t kDigits = 14;
    if (stem.size() < kDigits + 1 || stem[stem.size() - kDigits - 1] != '_') {
        return stem;
    }
    for (size_t i = stem.size() - kDigits; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9') {
            return stem;
        }
    }
    return stem.substr(0, stem.size() - kDigits - 1);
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
    const std::string name = RecordFileName(WithoutTimeStamp(stem), when);
    return cut == std::string::npos ? name : currentPath.substr(0, cut + 1) + name;
}

std::string DefaultDataPath(const std::string& programFilePath) {
    return CutAtLastSeparator(CutAtLastSeparator(programFilePath)) + "/data";
}

}  // namespace velmora
