/*
 * Turns the zone changes and alarms of one evaluated second into output lines. Report() stamps
 * them with one shared time and writes the zone lines before the alarm lines. Each goes through
 * Write(), which ends the line and flushes it. The JSON flag, profile and port are fixed at
 * construction, while the time and bus address come with each call.
 */
#include "condition_events.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "record/mqtt_payload.h"

namespace velmora {
namespace {

// Indexed by the axis number of a change or event, which must be 0 to 2.
constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};

// mm/s with three decimals, as a JSON number.
double Rounded(double value) {
    // For example 1.23456 becomes 1234.56, rounds to 1235 and is written as 1.235.
    return std::round(value * 1000.0) / 1000.0;
}

// Keeps trailing zeros, so 2.8 reads "2.800 mm/s"; the JSON number has no fixed width.
std::string MmS(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f mm/s", value);
    return text;
}

}  // namespace

// The stream is borrowed and never closed here.
ConditionEvents::ConditionEvents(std::FILE* out, bool json, std::string profileName,
                                 std::string port)
    : out_(out), json_(json), profile_(std::move(profileName)), port_(std::move(port)) {}

void ConditionEvents::Write(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    // Without the flush, a program reading through a pipe would see the lines only when the buffer
    // fills.
    std::fflush(out_);
}

void ConditionEvents::Report(const ConditionSecond& second,
                             std::chrono::system_clock::time_point when, int address) {
    const std::string time = IsoUtcTime(when);
    for (const ZoneChange& change : second.zoneChanges) {
        if (json_) {
            // The ordered type keeps the keys in the order they are written here; plain
            // nlohmann::json would sort them.
            nlohmann::ordered_json line = {{"event", "zone"},
                                           {"time", time},
                                           {"port", port_},
                                           {"address", address},
                                           {"axis", kAxisNames[change.axis]}};
            // The letter is wrapped in a string because a bare char would become a JSON number.
            // Both branches name the JSON type so that the conditional has one type.
            line["zone"] = change.zone
                               ? nlohmann::ordered_json(std::string(1, ZoneLetter(*change.zone)))
                               : nlohmann::ordered_json(nullptr);
            // Without a zone the velocity is null too, so a reader cannot mistake a leftover
            // number for a measurement.
            line["velocity_rms_mm_s"] = change.zone
                                            ? nlohmann::ordered_json(Rounded(change.velocityRms))
                                            : nlohmann::ordered_json(nullptr);
            line["profile"] = profile_;
            Write(line.dump());
        } else if (change.zone) {
            Write(time + " address " + std::to_string(address) + " " + kAxisNames[change.axis] +
                  ": zone " + ZoneLetter(*change.zone) + ", " + MmS(change.velocityRms) + " RMS (" +
                  profile_ + ")");
        } else {
            // The text form gives no velocity here, matching the two nulls of the JSON form.
            Write(time + " address " + std::to_string(address) + " " + kAxisNames[change.axis] +
                  ": no zone (no velocity this second)");
        }
    }
    for (const AlarmEvent& event : second.alarms) {
        const bool raised = event.kind == AlarmEvent::Kind::Raised;
        if (json_) {
            // An alarm always carries its velocity, so unlike a zone line this one has no nulls.
            const nlohmann::ordered_json line = {{"event", "alarm"},
                                                 {"time", time},
                                                 {"port", port_},
                                                 {"address", address},
                                                 {"axis", kAxisNames[event.axis]},
                                                 {"level", AlarmLevelName(event.level)},
                                                 {"state", raised ? "raised" : "cleared"},
                                                 {"velocity_rms_mm_s", Rounded(event.value)},
                                                 {"profile", profile_}};
            Write(line.dump());
        } else {
            // The profile appears in the JSON form of an alarm but not in its text form.
            Write(time + " address " + std::to_string(address) + " " + kAxisNames[event.axis] +
                  ": " + AlarmLevelName(event.level) + (raised ? " raised at " : " cleared at ") +
                  MmS(event.value));
        }
    }
}

}  // namespace velmora
