/*
 * Puts the files of one recording in time order and refuses sets that do not belong together.
 * OrderRecordingParts works from probes, taking a file's time from its first row stamp or, failing
 * that, from its name through ParseRecordFileName. PartJoinProblem then judges a single seam
 * between two neighbours, from the last stamp of one and the first of the next. Refusals are
 * returned as text for the user, not thrown.
 */
#include "recording_parts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "row_stamp_text.h"

namespace velmora {
namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Does no checking of its own: the caller must have made sure that the range lies inside the text
// and holds digits only.
int Digits(const std::string& text, std::size_t at, std::size_t count) {
    int number = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

std::string SecondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// Asks the file system, so two spellings of one path count as the same file. A failed query counts
// as different, and the files are then not reported as duplicates.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::optional<RecordFileName> ParseRecordFileName(const std::string& path) {
    constexpr std::size_t kStampDigits = 14;
    const std::string name = FileName(path);
    const std::string suffix = ".csv";
    // The 2 leaves room for the underscore and at least one character of model. This keeps stamp -
    // 1 below in range and means a parsed model is never empty.
    if (name.size() < kStampDigits + suffix.size() + 2 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    // The stamp is located from the end, so the model may itself contain underscores. For
    // "ab_20240102030405.csv", 21 characters long, it starts at 21 - 4 - 14 = 3 and the model is
    // "ab".
    const std::size_t stamp = name.size() - suffix.size() - kStampDigits;
    if (name[stamp - 1] != '_' ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stamp),
                     name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int month = Digits(name, stamp + 4, 2);
    const int day = Digits(name, stamp + 6, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(Digits(name, stamp, 4), static_cast<unsigned>(month),
                                            static_cast<unsigned>(day));
    // Days, hours, minutes and seconds are folded into one count with no time zone applied, like
    // the row stamps: 030405 adds (3 * 60 + 4) * 60 + 5 = 11045 seconds to the day.
    const std::int64_t seconds =
        ((days * 24 + Digits(name, stamp + 8, 2)) * 60 + Digits(name, stamp + 10, 2)) * 60 +
        Digits(name, stamp + 12, 2);
    return RecordFileName{name.substr(0, stamp - 1), seconds * 1000};
}

bool OrderRecordingParts(std::vector<RecordingProbe>& parts, std::string& message) {
    // Both stay empty until the first file with a recorder's name, which sets the model for the
    // rest. Files with other names skip the model check.
    std::string model;
    std::string modelPath;
    std::vector<std::pair<std::int64_t, std::size_t>> order;  // time, index in `parts`
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const RecordingProbe& part = parts[i];
        if (part.kind == RecordingFileKind::TrafficLog) {
            message = QuotedPath(part.path) +
                      " is a traffic log: a traffic log is opened on its own, not with other files";
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameFile(parts[j].path, part.path)) {
                message = QuotedPath(part.path) + " is given twice";
                return false;
            }
        }
        const auto name = ParseRecordFileName(part.path);
        if (name && !model.empty() && name->model != model) {
            message = QuotedPath(part.path) + " and " + QuotedPath(modelPath) +
                      " are recordings of different models (" + name->model + ", " + model +
                      "): not parts of one recording";
            return false;
        }
        if (name && model.empty()) {
            model = name->model;
            modelPath = part.path;
        }
        if (!part.firstStampMs && !name) {
            message = "cannot tell where " + QuotedPath(part.path) +
                      " belongs in the recording: it has no row near its start and no "
                      "recorder's name";
            return false;
        }
        // The row stamp wins over the name when both exist; the check above guarantees that one of
        // them does.
        order.emplace_back(part.firstStampMs ? *part.firstStampMs : name->startMs, i);
    }
    // Comparing times alone in a stable sort keeps files with equal times in the order they were
    // given.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RecordingProbe> ordered;
    ordered.reserve(parts.size());
    // Elements are moved out only after every check has passed, so a refusal leaves the caller's
    // list as it was.
    for (const auto& entry : order) {
        ordered.push_back(std::move(parts[entry.second]));
    }
    parts = std::move(ordered);
    return true;
}

std::string PartJoinProblem(const std::string& previousPath, std::int64_t previousLastMs,
                            const std::string& nextPath, std::int64_t nextFirstMs,
                            double largestGapSeconds) {
    // Subtracting as integers first keeps the difference exact to the millisecond. Equal stamps
    // give 0 and pass, as does a step of exactly the largest gap; with a limit of 2 s, a step of
    // 2.5 s is refused.
    const double step = static_cast<double>(nextFirstMs - previousLastMs) / 1000.0;
    if (step < 0) {
        return QuotedPath(nextPath) + " begins " + SecondsText(-step) + " before " +
               QuotedPath(previousPath) + " ends: not parts of one recording";
    }
    if (step > largestGapSeconds) {
        return QuotedPath(nextPath) + " begins " + SecondsText(step) + " after " +
               QuotedPath(previousPath) + " ends (parts of one recording follow within " +
               SecondsText(largestGapSeconds) + "): not parts of one recording";
    }
    return {};
}

}  // namespace velmora
