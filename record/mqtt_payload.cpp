/*
 * Builds the JSON messages for a sensor: one object per measurement row, or one summary per
 * second. Rows are appended to a string piece by piece, while summaries go through the JSON
 * library; both use the sensor text, unit and frequency source fixed in the constructor. A number
 * that is not finite becomes null in both forms. Row and AppendRow change the cached time stamp,
 * and Row also a scratch buffer, so one writer must not make rows on two threads at once.
 */
#include "mqtt_payload.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "protocol/value_texts.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::system_clock;

constexpr int kMotionDecimals = 6;  // acceleration, velocity, displacement: as the CSV
constexpr int kFrequencyDecimals = 3;
constexpr int kVelocityRmsDecimals = 4;  // mm/s

const char* AccelerationUnit(bool inG) {
    return inG ? "g" : "m/s2";
}

// Returns a reference into `record`, so the result must not outlive it.
const Triple& FrequencyTriple(const MeasurementRecord& record, FreSource source) {
    return source == FreSource::Device ? record.fre : record.freEstimate;
}

// JSON has no way to write NaN or infinity.
void AppendNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += FormatFixed(value, decimals);
}

// ,"name":{"x":…,"y":…,"z":…,"unit":"…"}
void AppendTriple(std::string& out, const char* name, const Triple* values, int decimals,
                  const char* unit) {
    // Starts with a comma, so it must follow an earlier member of an open object. Null `values`
    // still give the three axes, as null, and the unit, so the shape of a message does not depend
    // on the sensor.
    out += ",\"";
    out += name;
    out += "\":{";
    static constexpr const char* kAxes[3] = {"\"x\":", ",\"y\":", ",\"z\":"};
    for (int axis = 0; axis < 3; ++axis) {
        out += kAxes[axis];
        if (values == nullptr) {
            out += "null";
        } else {
            AppendNumber(out, (*values)[axis], decimals);
        }
    }
    out += ",\"unit\":\"";
    out += unit;
    out += "\"}";
}

Json Number(double value, int decimals) {
    return std::isfinite(value) ? Json(RoundedTo(value, decimals)) : Json(nullptr);
}

// The dereferenced value is a plain double and so picks the overload above.
Json Number(const std::optional<double>& value, int decimals) {
    return value ? Number(*value, decimals) : Json(nullptr);
}

Json TripleJson(const Triple* values, int decimals, const char* unit) {
    Json triple = Json::object();
    static constexpr const char* kAxes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        triple[kAxes[axis]] = values == nullptr ? Json(nullptr) : Number((*values)[axis], decimals);
    }
    triple["unit"] = unit;
    return triple;
}

// `get` may return a double or an optional one; the overloads of Number take either.
template <typename Get>
Json AxesJson(const SecondCondition& condition, Get get, int decimals, const char* unit) {
    Json triple = Json::object();
    static constexpr const char* kAxes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        triple[kAxes[axis]] = Number(get(condition.axes[axis]), decimals);
    }
    triple["unit"] = unit;
    return triple;
}

}  // namespace

// Rounds by way of text, so a summary holds the number a row would show: if the text is
// "0.123457", the result is the double nearest to it. `rounded` starts as `value`, which stays if
// the text cannot be read.
double RoundedTo(double value, int decimals) {
    const std::string text = FormatFixed(value, decimals);
    double rounded = value;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string IsoUtcTime(system_clock::time_point when) {
    // floor, unlike a plain cast, rounds down before 1970 as well, which keeps the milliseconds
    // from 0 to 999: 0.25 s before the epoch gives second -1 and 750 ms.
    const auto whole = std::chrono::floor<std::chrono::seconds>(when);
    const std::time_t second = system_clock::to_time_t(whole);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when - whole).count();
    std::tm utc{};
    gmtime_r(&second, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// The sensor does not change during the writer's life, so its object is turned into text once and
// copied into each row.
PayloadWriter::PayloadWriter(const SensorDescription& sensor)
    : motion_(IsMotionModel(sensor.model)),
      accelerationInG_(sensor.accelerationInG),
      freSource_(sensor.freSource) {
    // Guards the index into kModelCodes; a model outside 0 to 3 is written as null. Invalid UTF-8
    // in the port is replaced in the text below, where the library's default would throw.
    const bool knownModel = sensor.model >= 0 && sensor.model < 4;
    // The port is outside text: the library writes it with JSON's escapes.
    sensorJson_ = Json{{"port", sensor.port},
                       {"address", sensor.address},
                       {"model", knownModel ? Json(kModelCodes[sensor.model]) : Json(nullptr)}}
                      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes the same form as IsoUtcTime, but converts the calendar date only when the second differs
// from the previous call's.
void PayloadWriter::AppendTime(std::string& out, system_clock::time_point when) {
    const auto whole = std::chrono::floor<std::chrono::seconds>(when);
    const std::time_t second = system_clock::to_time_t(whole);
    // The flag marks the empty cache, which no value of the second could do, since each is a
    // possible time.
    if (!stampCached_ || second != stampSecond_) {
        const std::string full = IsoUtcTime(whole);
        stampPrefix_ = full.substr(0, full.size() - 5);  // without ".000Z"
        stampSecond_ = second;
        stampCached_ = true;
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when - whole).count();
    // The milliseconds are below 1000, so each place is a single digit: 47 gives '0', '4', '7'.
    // Only five characters are used, and no NUL is needed.
    char tail[8] = {'.', static_cast<char>('0' + millis / 100),
                    static_cast<char>('0' + millis / 10 % 10), static_cast<char>('0' + millis % 10),
                    'Z'};
    out += stampPrefix_;
    out.append(tail, 5);
}

std::string PayloadWriter::Row(std::uint64_t seq, const MeasurementRecord& record,
                               system_clock::time_point when) {
    // Made in a buffer kept from row to row, then copied to its exact size: the message
    // may wait in the queue for a long time (100,000 of them).
    scratch_.clear();
    AppendRow(scratch_, seq, record, when);
    return std::string(scratch_);
}

// Adds one complete object without a separator before or after it, so a caller that joins several
// must write the commas and brackets.
void PayloadWriter::AppendRow(std::string& out, std::uint64_t seq, const MeasurementRecord& record,
                              system_clock::time_point when) {
    out += "{\"kind\":\"row\",\"seq\":";
    char digits[24];
    // The largest 64-bit number has 20 digits, so the buffer is always long enough and the error
    // code needs no test.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, seq).ptr);
    out += ",\"sensor\":";
    out += sensorJson_;
    out += ",\"time\":\"";
    AppendTime(out, when);
    out += '"';
    AppendTriple(out, "acceleration", &record.acc, kMotionDecimals,
                 AccelerationUnit(accelerationInG_));
    // Models without motion values get null axes here, so that the record's fields are not taken
    // for measurements.
    AppendTriple(out, "velocity", motion_ ? &record.vel : nullptr, kMotionDecimals, "m/s");
    AppendTriple(out, "displacement", motion_ ? &record.disp : nullptr, kMotionDecimals, "m");
    AppendTriple(out, "frequency", &FrequencyTriple(record, freSource_), kFrequencyDecimals, "Hz");
    out += '}';
}

// The triples at the top level are those of the last row in the second, while `condition`
// describes the second as a whole. Uses no cache and changes no member.
std::string PayloadWriter::Second(std::uint64_t seq, const MeasurementRecord& last,
                                  system_clock::time_point lastTime, std::uint32_t rows,
                                  const SecondCondition& condition) const {
    Json payload = Json::object();
    payload["kind"] = "second";
    payload["seq"] = seq;
    // Parsed back into an object; assigned as a string it would appear in quotes with its own
    // quotes escaped.
    payload["sensor"] = Json::parse(sensorJson_);
    payload["time"] = IsoUtcTime(lastTime);
    payload["rows"] = rows;
    payload["acceleration"] =
        TripleJson(&last.acc, kMotionDecimals, AccelerationUnit(accelerationInG_));
    payload["velocity"] = TripleJson(motion_ ? &last.vel : nullptr, kMotionDecimals, "m/s");
    payload["displacement"] = TripleJson(motion_ ? &last.disp : nullptr, kMotionDecimals, "m");
    payload["frequency"] = TripleJson(&FrequencyTriple(last, freSource_), kFrequencyDecimals, "Hz");

    Json state = Json::object();
    state["profile"] = condition.profile ? Json(*condition.profile) : Json(nullptr);
    // A band needs both limits; with only one known it is null as a whole.
    if (condition.bandLow && condition.bandHigh) {
        state["band"] = Json{{"low", Number(*condition.bandLow, kFrequencyDecimals)},
                             {"high", Number(*condition.bandHigh, kFrequencyDecimals)},
                             {"unit", "Hz"}};
    } else {
        state["band"] = nullptr;
    }
    state["velocityRms"] = AxesJson(
        condition, [](const AxisSecond& a) { return a.velocityRms; }, kVelocityRmsDecimals, "mm/s");
    // The condition's accelerations are labelled g whatever unit the sensor's own rows have.
    state["accelerationRms"] = AxesJson(
        condition, [](const AxisSecond& a) { return a.accelerationRms; }, kMotionDecimals, "g");
    state["accelerationPeak"] = AxesJson(
        condition, [](const AxisSecond& a) { return a.accelerationPeak; }, kMotionDecimals, "g");
    state["dominantFrequency"] = AxesJson(
        condition, [](const AxisSecond& a) { return a.dominantFrequency; }, kFrequencyDecimals,
        "Hz");
    Json zones = Json::object();
    static constexpr const char* kAxes[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        const auto& zone = condition.axes[axis].zone;
        // Made a string first, because the library would write a bare char as a number.
        zones[kAxes[axis]] = zone ? Json(std::string(1, *zone)) : Json(nullptr);
    }
    state["zone"] = std::move(zones);
    payload["condition"] = std::move(state);
    // One line without indentation; invalid UTF-8, as a profile name might hold, is replaced
    // instead of throwing.
    return payload.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velmora
