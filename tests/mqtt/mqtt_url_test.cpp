#include "record/mqtt_url.h"

#include <gtest/gtest.h>

#include "record/mqtt_topics.h"

namespace velmora {
namespace {

struct GoodUrl {
    const char* url;
    bool tls;
    const char* host;
    int port;
    const char* prefix;
};

TEST(MqttUrl, ReadsHostPortAndPrefix) {
    const GoodUrl cases[] = {
        {"mqtt://broker", false, "broker", 1883, "velmora"},
        {"mqtt://broker/", false, "broker", 1883, "velmora"},
        {"mqtts://broker", true, "broker", 8883, "velmora"},
        {"MQTT://broker:1884/plant", false, "broker", 1884, "plant"},
        {"mqtts://10.0.0.5:9883/plant/hall1/line-2", true, "10.0.0.5", 9883, "plant/hall1/line-2"},
        {"mqtt://[::1]:1999/p", false, "::1", 1999, "p"},
        {"mqtt://[fe80::1]/p", false, "fe80::1", 1883, "p"},
        {"mqtt://broker/hall%201", false, "broker", 1883, "hall 1"},
        {"mqtt://broker/site%40north", false, "broker", 1883, "site@north"},
        {"mqtt://broker:65535/a", false, "broker", 65535, "a"},
    };
    for (const GoodUrl& c : cases) {
        SCOPED_TRACE(c.url);
        MqttEndpoint endpoint;
        std::string error;
        ASSERT_TRUE(ParseMqttUrl(c.url, endpoint, error)) << error;
        EXPECT_EQ(endpoint.tls, c.tls);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(endpoint.prefix, c.prefix);
    }
}

struct BadUrl {
    const char* url;
    const char* says;
};

TEST(MqttUrl, RefusesWhatItCannotUseWithAClearMessage) {
    const BadUrl cases[] = {
        {"tcp://broker/p", "must begin with mqtt:// or mqtts://"},
        {"broker:1883/p", "must begin with mqtt:// or mqtts://"},
        {"mqtt:///p", "names no host"},
        {"mqtt://:1883/p", "names no host"},
        {"mqtt://broker:/p", "empty port"},
        {"mqtt://broker:0/p", "from 1 to 65535"},
        {"mqtt://broker:65536/p", "from 1 to 65535"},
        {"mqtt://broker:18x3/p", "from 1 to 65535"},
        {"mqtt://[::1/p", "unclosed '['"},
        {"mqtt://[::1]x/p", "text after ']'"},
        {"mqtt://broker/plant/+/x", "wildcard"},
        {"mqtt://broker/plant/%23", "wildcard"},
        {"mqtt://broker/plant#", "'?' or '#'"},
        {"mqtt://broker/plant?qos=1", "'?' or '#'"},
        {"mqtt://broker/plant//hall", "empty level"},
        {"mqtt://broker/plant/", "empty level"},
        {"mqtt://broker/$SYS/x", "must not begin with '$'"},
        {"mqtt://broker/a%2", "broken %-escape"},
        {"mqtt://broker/a%zz", "broken %-escape"},
        {"mqtt://broker/a%00b", "NUL"},
    };
    for (const BadUrl& c : cases) {
        SCOPED_TRACE(c.url);
        MqttEndpoint endpoint;
        std::string error;
        EXPECT_FALSE(ParseMqttUrl(c.url, endpoint, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(MqttUrl, CredentialsInTheUrlAreRefusedWithoutRepeatingThem) {
    for (const char* url : {"mqtt://alice:s3cret-pw@broker/p", "mqtts://alice@broker:8883/p",
                            "mqtt://alice:s3cret-pw@[::1]/p", "mqtt://alice:s3cret/pw@broker/p",
                            "mqtt://alice:s3cret#pw@broker/p"}) {
        SCOPED_TRACE(url);
        MqttEndpoint endpoint;
        std::string error;
        EXPECT_FALSE(ParseMqttUrl(url, endpoint, error));
        EXPECT_NE(error.find("--mqtt-credentials"), std::string::npos) << error;
        EXPECT_NE(error.find("VELMORA_MQTT_PASSWORD"), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
        EXPECT_EQ(error.find("alice"), std::string::npos) << error;
    }
}

TEST(MqttUrl, HostPortBracketsAnIpv6Address) {
    EXPECT_EQ((MqttEndpoint{false, "broker", 1883, "p"}.HostPort()), "broker:1883");
    EXPECT_EQ((MqttEndpoint{true, "::1", 8883, "p"}.HostPort()), "[::1]:8883");
}

TEST(MqttTopics, LevelsAreTopicSafe) {
    EXPECT_EQ(TopicLevel("ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(TopicLevel("gw-1.plant_a"), "gw-1.plant_a");
    EXPECT_EQ(TopicLevel("a/b+c#d e\xC3\xA9"), "a_b_c_d_e__");
    EXPECT_EQ(TopicLevel(""), "_");
    EXPECT_EQ(SensorLevel("/dev/ttyUSB0", 12), "ttyUSB0-a12");
    EXPECT_EQ(SensorLevel("/dev/serial/by-id/usb-Adapter_#1-if00", 3), "usb-Adapter__1-if00-a3");
    EXPECT_EQ(SensorLevel("COM3", 1), "COM3-a1");
    EXPECT_EQ(MeasurementTopic("plant/hall1", "gw1", "ttyUSB0-a12"),
              "plant/hall1/gw1/ttyUSB0-a12/measurement");
    EXPECT_EQ(StatusTopic("plant/hall1", "gw1"), "plant/hall1/gw1/status");
    const std::string host = LocalHostLevel();
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host, TopicLevel(host));
}

}  // namespace
}  // namespace velmora
