#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "mqtt_credentials.h"
#include "mqtt_url.h"

namespace velmora {

// What to publish for each sensor: every row, or one summary per second.
enum class MqttEvery { Row, Second };

// What each sensor's topic carries.
struct MqttContent {
    MqttEvery every = MqttEvery::Row;
    // Rows per message in row mode. Above 1 a message is a JSON array of row objects:
    // a broker round trip per row costs a gateway more than the rows themselves.
    std::size_t batchRows = 1;
};

inline constexpr std::size_t kMaxBatchRows = 1000;

// Everything the publisher needs to reach the broker.
struct MqttOptions {
    MqttEndpoint endpoint;
    // TLS only. The certificate authorities to trust (PEM); empty: the system's.
    std::string caFile;
    // TLS only, optional: a client certificate and its key (PEM), both or neither.
    std::string certFile;
    std::string keyFile;
    MqttCredentials credentials;
    int qos = 1;
    // Messages not yet acknowledged, at most; past it the oldest waiting ones go.
    std::size_t queueLimit = 100000;
    // Messages handed to the connection before their acknowledgements, at most (kept
    // below the queue limit). The publisher's thread reads acknowledgements every 20 ms,
    // so this bounds the rate: 500 allows 25,000 messages a second on a fast link.
    std::size_t inFlightWindow = 500;
    std::string clientId;   // empty: "velmora-<host>-<pid>"
    std::string hostLevel;  // this machine in topics; empty: its host name
    // The first connection must be answered (CONNACK) within this time.
    std::chrono::milliseconds connectTimeout{10000};
    int keepAliveSeconds = 30;
    // After a lost connection: the first wait before trying again, doubled after every
    // failed try up to the longest.
    std::chrono::milliseconds reconnectFirst{1000};
    std::chrono::milliseconds reconnectLongest{30000};
};

// The publishing options as the command line gives them, as text; empty means the default.
struct MqttSettings {
    std::string url;              // --mqtt URL
    std::string every;            // --mqtt-every row|second
    std::string batch;            // --mqtt-batch ROWS
    std::string caFile;           // --mqtt-ca FILE
    std::string certFile;         // --mqtt-cert FILE
    std::string keyFile;          // --mqtt-key FILE
    std::string credentialsFile;  // --mqtt-credentials FILE
    std::string qos;              // --mqtt-qos 0|1|2
    std::string queue;            // --mqtt-queue N
    std::string clientId;         // --mqtt-client-id ID
    std::string connectTimeout;   // --mqtt-timeout SECONDS
};

inline constexpr std::size_t kMinQueueLimit = 10;
inline constexpr std::size_t kMaxQueueLimit = 10000000;

// Checks the settings and builds the options: the URL, the files (readable; TLS files
// only with mqtts://), the credentials from the credentials file or else the environment
// (read through `lookup`), the numbers within their ranges. With batches the queue's
// limit, given in rows, becomes one in messages. On a fault returns false and says why in
// `error` (a message for the user, never holding the password).
[[nodiscard]] bool BuildMqttOptions(const MqttSettings& settings, const EnvironmentLookup& lookup,
                                    MqttOptions& options, MqttContent& content, std::string& error);

// "velmora-<host>-<pid>", within the 23 characters every broker accepts.
std::string DefaultClientId(const std::string& hostLevel);

}  // namespace velmora
