#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Where measurements are published: "mqtt://HOST[:PORT][/PREFIX]" or the TLS form
// "mqtts://…". PORT defaults to 1883 (8883 with TLS); PREFIX, one or more topic levels,
// defaults to "velmora".
struct MqttEndpoint {
    bool tls = false;
    std::string host;  // a name or an address; an IPv6 address without its brackets
    int port = 1883;
    std::string prefix = "velmora";

    // "host:port" for messages ("[::1]:1883" for an IPv6 address).
    std::string HostPort() const;
};

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttTlsPort = 8883;
inline constexpr std::string_view kDefaultTopicPrefix = "velmora";

// Reads a broker URL. On a fault returns false and says why in `error`. A URL carrying a
// user name or password is refused without repeating it: credentials never go on the
// command line, where other users of the machine can read them.
[[nodiscard]] bool ParseMqttUrl(std::string_view url, MqttEndpoint& endpoint, std::string& error);

// Checks one or more topic levels meant as the front of published topics: no empty level,
// no wildcard '+' or '#', no NUL, not starting with '$' (the broker's own topics).
[[nodiscard]] bool CheckTopicPrefix(std::string_view prefix, std::string& error);

}  // namespace velmora
