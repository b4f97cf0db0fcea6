/*
 * Checks the publishing settings, which arrive as text, and turns them into typed options.
 * BuildMqttOptions works on local copies, stops at the first fault with a message naming it, and
 * hands both results over only at the end, so a failure leaves the caller's `options` and
 * `content` as they were. An empty setting keeps the default of the option's type. The order
 * matters in places: the URL decides whether TLS files are allowed, and the queue limit must be
 * known before batching converts it.
 */
#include "mqtt_options.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "mqtt_topics.h"

namespace velmora {
namespace {

// The whole text must be a number: "2x", "+2" and " 2" are refused, as is a number too large for
// long long. `value` may already be overwritten when the range test fails, so it counts only after
// true.
bool ParseCount(const std::string& text, long long lowest, long long highest, long long& value) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && value >= lowest &&
           value <= highest;
}

// access tests with the real user id, not the effective one.
bool CheckReadable(const std::string& path, const char* option, std::string& error) {
    if (access(path.c_str(), R_OK) != 0) {
        error = std::string(option) + ": cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string DefaultClientId(const std::string& hostLevel) {
    // MQTT 3.1 brokers accept 23 characters at most: the pid is kept whole, the host cut.
    const std::string pid = std::to_string(static_cast<long>(getpid()));
    // The nine characters of "velmora--" include both hyphens. With pid 12345 there is room for 23
    // - 9 - 5 = 9 characters, so the host "measuring-host" gives "velmora-measuring-12345". The
    // subtraction is unsigned and relies on a pid of at most 14 digits.
    const std::size_t room = 23 - std::string("velmora--").size() - pid.size();
    return "velmora-" + hostLevel.substr(0, room) + "-" + pid;
}

bool BuildMqttOptions(const MqttSettings& settings, const EnvironmentLookup& lookup,
                      MqttOptions& options, MqttContent& content, std::string& error) {
    MqttOptions built;
    if (!ParseMqttUrl(settings.url, built.endpoint, error)) {
        return false;
    }

    MqttContent chosen;
    if (settings.every == "second") {
        chosen.every = MqttEvery::Second;
    } else if (!settings.every.empty() && settings.every != "row") {
        error = "--mqtt-every takes row or second, not \"" + settings.every + "\"";
        return false;
    }

    const bool anyTlsFile =
        !settings.caFile.empty() || !settings.certFile.empty() || !settings.keyFile.empty();
    if (anyTlsFile && !built.endpoint.tls) {
        error = "--mqtt-ca, --mqtt-cert and --mqtt-key need an mqtts:// URL";
        return false;
    }
    // True when exactly one of the two is given.
    if (settings.certFile.empty() != settings.keyFile.empty()) {
        error = "--mqtt-cert and --mqtt-key go together";
        return false;
    }
    if ((!settings.caFile.empty() && !CheckReadable(settings.caFile, "--mqtt-ca", error)) ||
        (!settings.certFile.empty() && !CheckReadable(settings.certFile, "--mqtt-cert", error)) ||
        (!settings.keyFile.empty() && !CheckReadable(settings.keyFile, "--mqtt-key", error))) {
        return false;
    }
    built.caFile = settings.caFile;
    built.certFile = settings.certFile;
    built.keyFile = settings.keyFile;

    // A credentials file takes the place of the environment entirely: the variables are not even
    // looked up, and a fault in the file does not fall back to them.
    if (!settings.credentialsFile.empty()) {
        if (!ReadCredentialsFile(settings.credentialsFile, built.credentials, error)) {
            return false;
        }
    } else if (!CredentialsFromEnvironment(lookup, built.credentials, error)) {
        return false;
    }
    // MQTT defines the user name as UTF-8 text but the password as plain bytes, so only the name
    // is tested.
    if (!built.credentials.Empty() &&
        mosquitto_validate_utf8(built.credentials.user.c_str(),
                                static_cast<int>(built.credentials.user.size())) !=
            MOSQ_ERR_SUCCESS) {
        error = "the MQTT user name is not valid UTF-8";
        return false;
    }

    // Shared by the numeric settings below; each one reads it only after its own ParseCount has
    // succeeded.
    long long number = 0;
    if (!settings.qos.empty()) {
        if (!ParseCount(settings.qos, 0, 2, number)) {
            error = "--mqtt-qos takes 0, 1 or 2, not \"" + settings.qos + "\"";
            return false;
        }
        built.qos = static_cast<int>(number);
    }
    if (!settings.queue.empty()) {
        if (!ParseCount(settings.queue, static_cast<long long>(kMinQueueLimit),
                        static_cast<long long>(kMaxQueueLimit), number)) {
            error = "--mqtt-queue takes a number of messages from " +
                    std::to_string(kMinQueueLimit) + " to " + std::to_string(kMaxQueueLimit) +
                    ", not \"" + settings.queue + "\"";
            return false;
        }
        built.queueLimit = static_cast<std::size_t>(number);
    }
    if (!settings.connectTimeout.empty()) {
        if (!ParseCount(settings.connectTimeout, 1, 600, number)) {
            error = "--mqtt-timeout takes seconds from 1 to 600, not \"" + settings.connectTimeout +
                    "\"";
            return false;
        }
        built.connectTimeout = std::chrono::seconds(number);
    }

    if (!settings.batch.empty()) {
        if (!ParseCount(settings.batch, 1, static_cast<long long>(kMaxBatchRows), number)) {
            error = "--mqtt-batch takes a number of rows from 1 to " +
                    std::to_string(kMaxBatchRows) + ", not \"" + settings.batch + "\"";
            return false;
        }
        // A batch of 1 is the default and changes nothing, so it is allowed with summaries too.
        if (chosen.every == MqttEvery::Second && number > 1) {
            error = "--mqtt-batch goes with every row, not with --mqtt-every second";
            return false;
        }
        // Rounded up: 100000 rows in batches of 300 give (100000 + 299) / 300 = 334 messages. A
        // limit of 10 rows with batches of 1000 gives 1, which is raised to 2.
        chosen.batchRows = static_cast<std::size_t>(number);
        // The queue keeps as many rows as asked for, now in fewer messages.
        built.queueLimit =
            std::max<std::size_t>(2, (built.queueLimit + chosen.batchRows - 1) / chosen.batchRows);
    }

    built.hostLevel = LocalHostLevel();
    if (!settings.clientId.empty()) {
        // 65535 bytes is the longest string MQTT can carry, as its length field has two bytes.
        if (mosquitto_validate_utf8(settings.clientId.c_str(),
                                    static_cast<int>(settings.clientId.size())) !=
                MOSQ_ERR_SUCCESS ||
            settings.clientId.size() > 65535) {
            error = "--mqtt-client-id must be UTF-8 text";
            return false;
        }
        built.clientId = settings.clientId;
    } else {
        built.clientId = DefaultClientId(built.hostLevel);
    }
    options = std::move(built);
    content = chosen;
    return true;
}

}  // namespace velmora
