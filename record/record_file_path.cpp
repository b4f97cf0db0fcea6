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
    char stamp[32] = "";
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0) {
        stamp[0] = '\0';
    }
    return dataPath + "/" + FileNameSafeModel(modelName) + "_" + stamp + ".csv";
}

std::string DefaultDataPath(const std::string& programFilePath) {
    return CutAtLastSeparator(CutAtLastSeparator(programFilePath)) + "/data";
}

}  // namespace velmora
