/*
 * Turns the codes left by a failed broker connection into one class and a reason, and these into
 * text for the user. ClassifyConnectionEnd tests the evidence from the most to the least specific,
 * so the order of its checks decides the result when several codes are set. StartFailureMessage
 * then puts the reason into a sentence chosen by the class. Nothing is kept between calls.
 */
#include "mqtt_failure.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace velmora {
namespace {

// Codes 1 to 5 are the refusals MQTT 3.1.1 defines; any other code gets the client library's own
// text.
std::string ConnackText(int code) {
    switch (code) {
        case 1:
            return "the broker does not speak this MQTT version (3.1.1)";
        case 2:
            return "client id rejected";
        case 3:
            return "the broker is unavailable";
        case 4:
            return "bad user name or password";
        case 5:
            return "not authorised (check the user name and password)";
        default:
            return mosquitto_connack_string(code);
    }
}

// Errors of the network below MQTT: with these the broker itself has not answered.
bool IsUnreachableErrno(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
        case EADDRNOTAVAIL:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

ConnectionEnd ClassifyConnectionEnd(int mosquittoCode, int systemError, int connackCode,
                                    const std::string& tlsDetail, bool tls) {
    // A CONNACK code is the broker's own answer, so it outweighs whatever errno or library code
    // came with it.
    if (connackCode != 0) {
        return {MqttFailure::Refused, ConnackText(connackCode)};
    }
    if (mosquittoCode == MOSQ_ERR_TLS || mosquittoCode == MOSQ_ERR_TLS_HANDSHAKE ||
        (!tlsDetail.empty() && tls)) {
        return {MqttFailure::Tls, tlsDetail.empty() ? "TLS handshake failed" : tlsDetail};
    }
    // Tested before errno, because a failed name lookup need not set errno to anything that fits.
    if (mosquittoCode == MOSQ_ERR_EAI || mosquittoCode == MOSQ_ERR_LOOKUP) {
        return {MqttFailure::Unreachable, "the host name cannot be resolved"};
    }
    if (IsUnreachableErrno(systemError)) {
        return {MqttFailure::Unreachable, std::strerror(systemError)};
    }
    // Comes after the errno test, so this library code together with ECONNREFUSED counts as
    // Unreachable, not Refused.
    if (mosquittoCode == MOSQ_ERR_CONN_REFUSED) {
        return {MqttFailure::Refused, "connection refused by the broker"};
    }
    // The peer took the connection and closed it, or broke it, without an MQTT answer.
    std::string reason = "the connection was closed without an MQTT answer";
    // EAGAIN only says that a non-blocking socket had nothing ready, so it would mislead as a
    // reason.
    if (systemError != 0 && systemError != EAGAIN) {
        reason += std::string(" (") + std::strerror(systemError) + ")";
    }
    if (!tls) {
        reason += "; if this is a TLS port, use mqtts://";
    }
    return {MqttFailure::NotAnswering, reason};
}

std::string StartFailureMessage(const ConnectionEnd& end, const std::string& hostPort) {
    switch (end.kind) {
        case MqttFailure::Unreachable:
            return "cannot reach the broker at " + hostPort + ": " + end.reason;
        case MqttFailure::NotAnswering:
            return "the broker at " + hostPort + " does not answer: " + end.reason;
        case MqttFailure::Refused:
            return "the broker at " + hostPort + " refused the connection: " + end.reason;
        case MqttFailure::Tls:
            return "TLS with the broker at " + hostPort + " failed: " + end.reason;
        case MqttFailure::None:
            break;
    }
    // Reached for None, the one class that is not a failure.
    return "connected to the broker at " + hostPort;
}

const char* FailureName(MqttFailure failure) {
    switch (failure) {
        case MqttFailure::None:
            return "none";
        case MqttFailure::Unreachable:
            return "unreachable";
        case MqttFailure::NotAnswering:
            return "not answering";
        case MqttFailure::Refused:
            return "refused";
        case MqttFailure::Tls:
            return "TLS failure";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

}  // namespace velmora
