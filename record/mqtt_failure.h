#pragma once

#include <string>

namespace velmora {

// Why the broker could not be used at start; velmora-cli ends with exit code 6 on any of
// them (the README's table).
enum class MqttFailure {
    None,
    Unreachable,   // connection refused, no route, the host name not found
    NotAnswering,  // connected, but no MQTT answer within the connect time-out
    Refused,       // the broker refused the client: bad user name or password, not authorised
    Tls,           // the broker's certificate is not trusted, or not for this host name
};

// What ended one connection attempt or connection.
struct ConnectionEnd {
    MqttFailure kind = MqttFailure::None;
    std::string reason;  // for example "Connection refused", "certificate verify failed"
};

// Classifies how an attempt ended: `mosquittoCode` is the client library's result,
// `systemError` the errno seen with it, `connackCode` the broker's refusal (0 if none),
// `tlsDetail` the TLS library's complaint if any, `tls` whether TLS was asked for.
ConnectionEnd ClassifyConnectionEnd(int mosquittoCode, int systemError, int connackCode,
                                    const std::string& tlsDetail, bool tls);

// The start message for a failure at `hostPort`, e.g. "the broker at h:1883 refused the
// connection: not authorised".
std::string StartFailureMessage(const ConnectionEnd& end, const std::string& hostPort);

// The name of a class, as the README's table and messages use it.
const char* FailureName(MqttFailure failure);

}  // namespace velmora
