/*
 * Turns the arguments of the record command into RecordOptions. The address lists are taken out
 * first, then the shared sensor reader goes through the rest and offers this command's own options
 * to a callback. Numbers, profiles and addresses are checked here, while the broker settings are
 * kept as plain text. At the end at least one address is listed, and the first one is also the
 * sensor's address. A refused value returns false with the message in error.
 */
#include "record_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "message_text.h"

namespace velmora {
namespace {

// The --address values of the arguments, taken out: record's --address takes a list,
// the shared reader one address.
bool TakeAddressLists(std::vector<std::string>& arguments, std::vector<uint8_t>& addresses,
                      std::string& error) {
    // Collects everything that is not an address option, in the old order; it replaces the
    // arguments only when all the lists were good.
    std::vector<std::string> rest;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (argument == "--address") {
            if (i + 1 >= arguments.size()) {
                return Fail(error, "option --address needs a value");
            }
            // The next argument is taken as the value whatever it looks like, and the step over it
            // keeps it from being read as an option of its own.
            value = arguments[++i];
        } else if (argument.rfind("--address=", 0) == 0) {
            value = argument.substr(std::string("--address=").size());
        } else {
            rest.push_back(argument);
            continue;
        }
        addresses.clear();  // the last one given counts, as for every option
        // Each list is checked, also one that a later --address replaces, so a bad list fails even
        // if a good one follows.
        if (!ParseAddressList(value, addresses, error)) {
            return false;
        }
    }
    arguments = std::move(rest);
    return true;
}

}  // namespace

// Accepts the custom prefix with three boundaries, or the name of a known profile. The profile is
// assigned only on success, so a refused text leaves the former one in place.
bool ParseProfile(const std::string& text, SeverityProfile& profile, std::string& error) {
    const std::string custom = std::string(kCustomProfileName) + ":";
    if (text.rfind(custom, 0) == 0) {
        double boundaries[3];
        char tail = 0;
        std::string why;
        // The extra %c detects text after the third number, and only a result of exactly 3 is
        // good: after the prefix, 1.4,2.8,4.5 gives 3, while 1.4,2.8,4.5x gives 4 and 1.4,2.8
        // gives 2.
        if (std::sscanf(text.c_str() + custom.size(), "%lf,%lf,%lf%c", &boundaries[0],
                        &boundaries[1], &boundaries[2], &tail) == 3) {
            if (auto made =
                    CustomSeverityProfile(boundaries[0], boundaries[1], boundaries[2], &why)) {
                profile = *made;
                return true;
            }
        }
        // Reached for unreadable numbers as well as for refused boundaries. In the first case why
        // is still empty and the bracket is just closed; otherwise the reason goes inside it.
        return Fail(error, "bad custom profile " + QuoteForMessage(text) +
                               " (custom:AB,BC,CD, three increasing boundaries in mm/s" +
                               (why.empty() ? std::string(")") : "; " + why + ")"));
    }
    if (auto found = FindSeverityProfile(text)) {
        profile = *found;
        return true;
    }
    // The message lists the names from the table itself, so a new profile shows up in it without a
    // change here.
    std::string names;
    for (const SeverityProfile& known : SeverityProfiles()) {
        names += (names.empty() ? "" : ", ") + known.name;
    }
    return Fail(
        error, "unknown profile " + QuoteForMessage(text) + " (" + names + ", or custom:AB,BC,CD)");
}

// Appends the addresses of a comma-separated list of numbers and ranges. For 1,5-8 the first item
// gives 1, the second runs from 5 to 8, and the result is 1, 5, 6, 7, 8. Addresses already in the
// vector count as duplicates, so the caller empties it first; after a failure it may hold part of
// the list.
bool ParseAddressList(const std::string& text, std::vector<uint8_t>& addresses,
                      std::string& error) {
    const std::string bad =
        "bad address list " + QuoteForMessage(text) + " (addresses 0 to 254: 5, 1,2,7 or 1-8)";
    size_t at = 0;
    // The end itself is included, so an empty text or a trailing comma gives an empty item to be
    // checked instead of being passed over. After the last item, at is one past the size and the
    // loop ends.
    while (at <= text.size()) {
        // Without another comma find gives npos, and the minimum turns that into the end of the
        // text.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t dash = item.find('-');
        // Without a dash the position is npos and substr returns the whole item; the number is
        // then both first and last.
        const auto first = ParseWholeNumber(item.substr(0, dash), 0, 254);
        const auto last =
            dash == std::string::npos ? first : ParseWholeNumber(item.substr(dash + 1), 0, 254);
        // A range that runs backwards, such as 8-5, is refused; 5-5 is a single address.
        if (!first || !last || *last < *first) {
            return Fail(error, bad);
        }
        for (long address = *first; address <= *last; ++address) {
            // Also catches overlaps such as 1-3,2. The recording names its files by address, so a
            // sensor listed twice would get the same tag twice.
            if (std::find(addresses.begin(), addresses.end(), address) != addresses.end()) {
                return Fail(error, "address " + std::to_string(address) + " is listed twice");
            }
            addresses.push_back(static_cast<uint8_t>(address));
        }
        at = comma + 1;
    }
    return true;
}

bool ParseRecordOptions(const std::vector<std::string>& given, RecordOptions& options,
                        std::string& error) {
    std::vector<std::string> arguments = given;
    // Works on a copy of the arguments and must run before the shared reader, which would
    // otherwise meet the lists.
    if (!TakeAddressLists(arguments, options.addresses, error)) {
        return false;
    }
    // Handles the options that only this command has. True means that one was consumed; a refused
    // value gives false with a message, and the return at the end gives false without adding one.
    const auto takeOwn = [&options](OptionReader& reader, std::string& error) {
        std::string value;
        if (reader.Take("--out", value, error)) {
            if (value.empty()) {
                return Fail(error, "--out needs a folder");
            }
            options.out = value;
            return true;
        }
        if (reader.Take("--duration", value, error)) {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The whole text must be a number, so 10s is refused and 1.5 is accepted. Writing the
            // test as !(seconds > 0) refuses NaN along with zero and negative values, and the
            // upper limit refuses infinity.
            if (value.empty() || end != value.c_str() + value.size() || !(seconds > 0) ||
                seconds > 1e9) {
                return Fail(error, "bad duration " + QuoteForMessage(value) + " (seconds)");
            }
            options.durationSeconds = seconds;
            return true;
        }
        if (reader.Take("--poll", value, error)) {
            const auto period = ParseWholeNumber(value, 1, kLongestPollPeriodMs);
            if (!period) {
                return Fail(error, "bad poll period " + QuoteForMessage(value) +
                                       " (milliseconds, 1 to 3600000)");
            }
            options.pollPeriodMs = static_cast<int>(*period);
            return true;
        }
        if (reader.Take("--trend", value, error)) {
            if (value.empty()) {
                return Fail(error, "--trend needs a file");
            }
            options.trendFile = value;
            return true;
        }
        if (reader.Take("--profile", value, error)) {
            return ParseProfile(value, options.profile, error);
        }
        // A flag without a value, so it is looked at first and consumed only when it matches.
        if (reader.PeekIsOption() && reader.Peek() == "--json") {
            reader.Next();
            options.json = true;
            return true;
        }
        // Pairs an option's name with the settings field that takes its text, so that one loop
        // serves them all.
        struct MqttOption {
            const char* name;
            std::string MqttSettings::*field;
        };
        // The texts are stored as given; BuildMqttOptions interprets them when the recording
        // starts, and a bad value is reported there.
        static const MqttOption kMqttOptions[] = {
            {"--mqtt", &MqttSettings::url},
            {"--mqtt-every", &MqttSettings::every},
            {"--mqtt-batch", &MqttSettings::batch},
            {"--mqtt-ca", &MqttSettings::caFile},
            {"--mqtt-cert", &MqttSettings::certFile},
            {"--mqtt-key", &MqttSettings::keyFile},
            {"--mqtt-credentials", &MqttSettings::credentialsFile},
            {"--mqtt-qos", &MqttSettings::qos},
            {"--mqtt-queue", &MqttSettings::queue},
            {"--mqtt-client-id", &MqttSettings::clientId},
            {"--mqtt-timeout", &MqttSettings::connectTimeout},
        };
        for (const MqttOption& option : kMqttOptions) {
            if (reader.Take(option.name, value, error)) {
                options.mqtt.*option.field = value;
                return true;
            }
        }
        return false;
    };
    if (!ReadSensorCommandOptions(arguments, options.sensor, takeOwn, error)) {
        return false;
    }
    if (options.out.empty()) {
        return Fail(error, "--out is required");
    }
    // No --address was given: the sensor's own address becomes the only entry, so the recording
    // can index the list for a single sensor too.
    if (options.addresses.empty()) {
        options.addresses.push_back(options.sensor.address);
    }
    // Keeps the shared options in line with the list; for 5-8 the sensor's address becomes 5.
    options.sensor.address = options.addresses.front();
    return true;
}

// The numbers in this text are written by hand. The 2 s retry stands for kRetryPeriod and the poll
// range for kLongestPollPeriodMs, so a change there must be repeated here.
std::string RecordUsage() {
    return std::string(
               "Usage: velmora-cli record --port P --protocol X --model M --out DIR "
               "[OPTION]...\n"
               "Record every measurement into CSV files in DIR, with the window's file names,\n"
               "header lines, rows and rotation. One sensor is polled in Answer-output or\n"
               "heard in Auto-output, as the window decides after connecting; several\n"
               "(--address 1,2,5-8) are polled in turn on one bus, each into files of its\n"
               "own. SIGINT and SIGTERM write out every row and end the recording. A port\n"
               "that goes away is tried again every 2 s; rows resume when it is back.\n"
               "\n") +
           kSensorOptionsHelp +
           "  --address LIST      on a bus: the sensors' addresses, e.g. 1,2,5-8\n"
           "  --out DIR           the folder of the recording files (created when missing)\n"
           "  --duration S        stop after S seconds (default: until SIGINT or SIGTERM)\n"
           "  --poll MS           poll period in Answer-output, 1 to 3600000 (default 200)\n"
           "  --trend FILE        keep the condition trend (velocity RMS, zones, alarms\n"
           "                      every second) in an SQLite database, e.g.\n"
           "                      DIR/trend.sqlite\n"
           "  --profile NAME      severity profile (default iso20816-3-group2-rigid), or\n"
           "                      custom:AB,BC,CD in mm/s RMS\n"
           "  --json              zone changes and alarm events as JSON lines\n"
           "  --mqtt URL          also publish to an MQTT broker: mqtt://HOST[:PORT]/PREFIX\n"
           "                      or mqtts://...; see the README for the payloads\n"
           "  --mqtt-every row|second   every row (default) or one summary per second\n"
           "  --mqtt-batch ROWS   up to ROWS rows per message, as a JSON array (1 to 1000;\n"
           "                      default 1); a batch goes at the latest after a second\n"
           "  --mqtt-ca FILE      the certificate authorities to trust (mqtts)\n"
           "  --mqtt-cert FILE, --mqtt-key FILE   a client certificate and its key (mqtts)\n"
           "  --mqtt-credentials FILE   USER:PASSWORD (mode 600); else the environment's\n"
           "                      VELMORA_MQTT_USER and VELMORA_MQTT_PASSWORD\n"
           "  --mqtt-qos 0|1|2    (default 1)\n"
           "  --mqtt-queue N      messages (rows with --mqtt-batch) kept while the broker\n"
           "                      is away (default 100000)\n"
           "  --mqtt-client-id ID, --mqtt-timeout S   (defaults: velmora-HOST-PID, 10)\n"
           "  --help              show this help and exit\n"
           "\n"
           "A status line (rows, measured rate, miscount per sensor) is shown on standard\n"
           "error every second when it is a terminal; messages go there in any case. The\n"
           "miscount counts frames rejected for a bad checksum or too short to decode.\n"
           "Exit status: 0 done, 2 bad arguments, 3 no measurement arrived at all,\n"
           "4 the port cannot be opened, 5 rows were lost (not written), 6 the broker\n"
           "refused the client or could not be reached at start.\n";
}

}  // namespace velmora
