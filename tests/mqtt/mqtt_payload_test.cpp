#include "record/mqtt_payload.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point At(long long millisSinceEpoch) {
    return system_clock::time_point(milliseconds(millisSinceEpoch));
}

MeasurementRecord SampleRecord() {
    MeasurementRecord record;
    record.acc = {0.999, -0.042, 0.0421234567};
    record.vel = {0.124777, 0.031194, -0.007799};
    record.disp = {0.001589, 0.000199, 0.000025};
    record.fre = {12.5, 25.0, 50.0};
    record.freEstimate = {12.25, 24.75, 49.5};
    return record;
}

SensorDescription Sensor(int model = kVT5300) {
    SensorDescription sensor;
    sensor.port = "/dev/ttyUSB0";
    sensor.address = 12;
    sensor.model = model;
    return sensor;
}

TEST(MqttPayload, IsoTimesAreUtcWithMilliseconds) {
    struct Case {
        long long millis;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400123, "2000-02-29T00:00:00.123Z"},
        {1797361999999, "2026-12-15T19:13:19.999Z"},
        {4102444799001, "2099-12-31T23:59:59.001Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoUtcTime(At(c.millis)), c.text);
    }
}

TEST(MqttPayload, ARowHasTheDocumentedShape) {
    PayloadWriter writer(Sensor());
    EXPECT_EQ(writer.Row(7, SampleRecord(), At(1797361201123)),
              "{\"kind\":\"row\",\"seq\":7,"
              "\"sensor\":{\"port\":\"/dev/ttyUSB0\",\"address\":12,\"model\":\"VT5300\"},"
              "\"time\":\"2026-12-15T19:00:01.123Z\","
              "\"acceleration\":{\"x\":0.999000,\"y\":-0.042000,\"z\":0.042123,\"unit\":\"g\"},"
              "\"velocity\":{\"x\":0.124777,\"y\":0.031194,\"z\":-0.007799,\"unit\":\"m/s\"},"
              "\"displacement\":{\"x\":0.001589,\"y\":0.000199,\"z\":0.000025,\"unit\":\"m\"},"
              "\"frequency\":{\"x\":12.500,\"y\":25.000,\"z\":50.000,\"unit\":\"Hz\"}}");
}

// Every row, whatever its numbers, is JSON a library reads back to the record's values
// within half a unit of the last decimal, with null where a value is not a number.
TEST(MqttPayload, RowsReadBackToTheirValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Triple cases[] = {
        {0.5, -0.5, 1e-9},    {-0.0, 123456.789012345, -98765.4321},
        {nan, inf, -inf},     {1e20, -1e15, 0.0000005},
        {9.80665, 0.1, 1e-7},
    };
    for (const bool inG : {true, false}) {
        SensorDescription sensor = Sensor();
        sensor.accelerationInG = inG;
        PayloadWriter writer(sensor);
        for (const Triple& values : cases) {
            MeasurementRecord record;
            record.acc = values;
            record.vel = {values[2], values[0], values[1]};
            record.disp = values;
            record.fre = {values[1], values[2], values[0]};
            const Json row = Json::parse(writer.Row(1, record, At(0)));
            auto check = [&](const char* key, const Triple& expected, double tolerance,
                             const char* unit) {
                const Json& triple = row.at(key);
                EXPECT_EQ(triple.at("unit"), unit) << key;
                for (int axis = 0; axis < 3; ++axis) {
                    const Json& value = triple.at(std::string(1, "xyz"[axis]));
                    if (!std::isfinite(expected[axis])) {
                        EXPECT_TRUE(value.is_null()) << key << axis;
                        continue;
                    }
                    ASSERT_TRUE(value.is_number()) << key << axis << ": " << value;
                    EXPECT_NEAR(value.get<double>(), expected[axis],
                                tolerance + std::fabs(expected[axis]) * 1e-15)
                        << key << axis;
                }
            };
            check("acceleration", record.acc, 0.5e-6, inG ? "g" : "m/s2");
            check("velocity", record.vel, 0.5e-6, "m/s");
            check("displacement", record.disp, 0.5e-6, "m");
            check("frequency", record.fre, 0.5e-3, "Hz");
        }
    }
}

TEST(MqttPayload, ModelsWithoutMotionValuesGiveNullAndTheChosenFrequency) {
    SensorDescription sensor = Sensor(kVT5100);
    sensor.freSource = FreSource::Estimate;
    PayloadWriter writer(sensor);
    const Json row = Json::parse(writer.Row(1, SampleRecord(), At(0)));
    EXPECT_EQ(row["sensor"]["model"], "VT5100");
    for (const char* key : {"velocity", "displacement"}) {
        for (const char* axis : {"x", "y", "z"}) {
            EXPECT_TRUE(row[key][axis].is_null()) << key << axis;
        }
    }
    EXPECT_EQ(row["frequency"]["x"], 12.25);
    EXPECT_EQ(row["acceleration"]["x"], 0.999);
}

TEST(MqttPayload, ThePortIsEscapedAsJson) {
    SensorDescription sensor = Sensor();
    sensor.port = "/tmp/odd \"name\"\\\n\x01\xFF";
    PayloadWriter writer(sensor);
    const Json row = Json::parse(writer.Row(1, SampleRecord(), At(0)));
    EXPECT_EQ(row["sensor"]["port"], "/tmp/odd \"name\"\\\n\x01\xEF\xBF\xBD");
}

TEST(MqttPayload, TheTimeFollowsRowsAcrossSecondsAndDays) {
    PayloadWriter writer(Sensor());
    const long long moments[] = {1797379199998, 1797379199999, 1797379200000, 1797379200001,
                                 1797379199500};
    for (const long long moment : moments) {
        const Json row = Json::parse(writer.Row(1, SampleRecord(), At(moment)));
        EXPECT_EQ(row["time"], IsoUtcTime(At(moment)));
    }
}

TEST(MqttPayload, ASecondCarriesTheLastRowAndTheConditionWithNullsWhereAbsent) {
    PayloadWriter writer(Sensor());
    SecondCondition condition;
    condition.profile = "iso20816-3-group2-rigid";
    condition.bandLow = 10.0;
    condition.bandHigh = 500.0;
    condition.axes[0].velocityRms = 22.0693;
    condition.axes[0].accelerationRms = 0.70710678;
    condition.axes[0].accelerationPeak = 1.0;
    condition.axes[0].dominantFrequency = 50.0;
    condition.axes[0].zone = 'D';
    condition.axes[1].accelerationRms = std::numeric_limits<double>::quiet_NaN();
    const MeasurementRecord record = SampleRecord();
    const auto when = At(1797361201123);
    const Json second = Json::parse(writer.Second(9, record, when, 1000, condition));
    const Json row = Json::parse(writer.Row(9, record, when));

    EXPECT_EQ(second["kind"], "second");
    EXPECT_EQ(second["rows"], 1000);
    // The measurement keys are those of a row, with the same numbers.
    for (const char* key :
         {"seq", "sensor", "time", "acceleration", "velocity", "displacement", "frequency"}) {
        EXPECT_EQ(second[key], row[key]) << key;
    }
    const Json& state = second["condition"];
    EXPECT_EQ(state["profile"], "iso20816-3-group2-rigid");
    EXPECT_EQ(state["band"], (Json{{"low", 10.0}, {"high", 500.0}, {"unit", "Hz"}}));
    EXPECT_EQ(state["velocityRms"],
              (Json{{"x", 22.0693}, {"y", nullptr}, {"z", nullptr}, {"unit", "mm/s"}}));
    EXPECT_EQ(state["accelerationRms"],
              (Json{{"x", 0.707107}, {"y", nullptr}, {"z", nullptr}, {"unit", "g"}}));
    EXPECT_EQ(state["accelerationPeak"]["x"], 1.0);
    EXPECT_EQ(state["dominantFrequency"]["x"], 50.0);
    EXPECT_EQ(state["zone"], (Json{{"x", "D"}, {"y", nullptr}, {"z", nullptr}}));

    // Nothing known: every key is there, null.
    const Json bare = Json::parse(writer.Second(10, record, when, 3, SecondCondition{}));
    EXPECT_TRUE(bare["condition"]["profile"].is_null());
    EXPECT_TRUE(bare["condition"]["band"].is_null());
    EXPECT_EQ(bare["condition"].size(), 7u);
    EXPECT_TRUE(bare["condition"]["zone"]["z"].is_null());
}

TEST(MqttPayload, RoundingIsTheRecordersDecimals) {
    EXPECT_EQ(RoundedTo(0.1234565, 6), 0.123456);  // printf("%.6f"): the double lies below
    EXPECT_EQ(RoundedTo(-2.5e-7, 6), -0.0);
    EXPECT_EQ(RoundedTo(49.99951, 3), 50.0);
}

}  // namespace
}  // namespace velmora
