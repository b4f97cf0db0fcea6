/*
 * Turns a broker URL into an endpoint, or into one error text at the first fault found.
 * ParseMqttUrl takes the scheme, then refuses credentials, then splits the rest at the first '/'
 * into host with port and topic prefix. The prefix is percent-decoded before CheckTopicPrefix sees
 * it, so an escaped character obeys the same rules as a plain one. The result is gathered in a
 * local endpoint and handed over only at the end.
 */
#include "mqtt_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace velmora {
namespace {

constexpr std::string_view kCredentialsHint =
    "user names and passwords do not go in the URL: use --mqtt-credentials FILE or the "
    "environment variables VELMORA_MQTT_USER and VELMORA_MQTT_PASSWORD";

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, which DecodePercent
// takes as a broken escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path with its %XX escapes decoded (a URL may spell any byte of a topic that way).
bool DecodePercent(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // An escape needs two characters after the '%': "%4" ends too early and fails, while "%40"
        // gives 4 * 16 + 0 = 64, the '@'.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        // Steps over the two digits; the loop's own increment steps over the '%'.
        i += 2;
    }
    return true;
}

// Only `text` is lowered, so `head` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) {
        return false;
    }
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != head[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string MqttEndpoint::HostPort() const {
    // Only an IPv6 address has a ':' in `host`, since the parser cuts any other host at its first
    // colon; the brackets keep the address apart from the port.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool CheckTopicPrefix(std::string_view prefix, std::string& error) {
    if (prefix.empty()) {
        error = "the topic prefix is empty";
        return false;
    }
    if (prefix.front() == '$') {
        error = "the topic prefix must not begin with '$' (the broker's own topics)";
        return false;
    }
    std::size_t begin = 0;
    while (true) {
        // With no further '/', find gives npos and min turns it into the prefix's size, which
        // marks the last level.
        const std::size_t end = std::min(prefix.find('/', begin), prefix.size());
        const std::string_view level = prefix.substr(begin, end - begin);
        // This also catches a '/' at either end: for "a/" the second round begins at the size, 2,
        // and finds an empty level.
        if (level.empty()) {
            error = "the topic prefix \"" + std::string(prefix) + "\" has an empty level";
            return false;
        }
        if (level.find_first_of("+#") != std::string_view::npos) {
            error = "the topic prefix \"" + std::string(prefix) +
                    "\" holds a wildcard ('+' or '#'), which a published topic cannot have";
            return false;
        }
        if (level.find('\0') != std::string_view::npos) {
            error = "the topic prefix holds a NUL byte";
            return false;
        }
        if (end == prefix.size()) {
            return true;
        }
        begin = end + 1;
    }
}

// On failure `endpoint` is left as it was and `error` holds the reason; on success `error` is not
// touched.
bool ParseMqttUrl(std::string_view url, MqttEndpoint& endpoint, std::string& error) {
    MqttEndpoint result;
    std::string_view rest;
    if (StartsWithNoCase(url, "mqtts://")) {
        result.tls = true;
        result.port = kMqttTlsPort;
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "mqtt://")) {
        rest = url.substr(7);
    } else {
        error = "the broker URL must begin with mqtt:// or mqtts:// (as mqtt://HOST:PORT/PREFIX)";
        return false;
    }
    // Checked first, anywhere (a password may hold a '/'), and the URL is not quoted: it may
    // hold a password. A topic prefix spells '@' as %40.
    if (url.find('@') != std::string_view::npos) {
        error = "the broker URL holds a user name or password; " + std::string(kCredentialsHint);
        return false;
    }
    const std::size_t slash = rest.find('/');
    // Without a '/' the count is npos, so the authority is everything after the scheme.
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (rest.find_first_of("?#") != std::string_view::npos) {
        error = "the broker URL \"" + std::string(url) +
                "\" holds '?' or '#': only mqtt://HOST:PORT/PREFIX is understood";
        return false;
    }

    std::string_view hostText = authority;
    std::string_view portText;
    // An IPv6 address is full of colons, so its brackets must be handled before any search for the
    // port: "[::1]:1884" gives host "::1" and port text "1884".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "the broker URL \"" + std::string(url) + "\" has an unclosed '['";
            return false;
        }
        hostText = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "the broker URL \"" + std::string(url) + "\" has text after ']'";
                return false;
            }
            portText = after.substr(1);
            if (portText.empty()) {
                error = "the broker URL \"" + std::string(url) + "\" has an empty port";
                return false;
            }
        }
    } else {
        // The first colon ends the host, so in an IPv6 address without brackets the remainder
        // lands in the port text or the host comes out empty.
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            hostText = authority.substr(0, colon);
            portText = authority.substr(colon + 1);
            if (portText.empty()) {
                error = "the broker URL \"" + std::string(url) + "\" has an empty port";
                return false;
            }
        }
    }
    if (hostText.empty()) {
        error = "the broker URL \"" + std::string(url) + "\" names no host";
        return false;
    }
    result.host = std::string(hostText);
    if (!portText.empty()) {
        int port = 0;
        const auto parsed =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be consumed, so "1883x" fails although 1883 was read; a number too
        // large for int fails through `ec`. Without a port text this block is skipped and the
        // scheme's default stays.
        if (parsed.ec != std::errc() || parsed.ptr != portText.data() + portText.size() ||
            port < 1 || port > 65535) {
            error =
                "the broker port \"" + std::string(portText) + "\" is not a number from 1 to 65535";
            return false;
        }
        result.port = port;
    }

    if (!path.empty()) {
        std::string prefix;
        if (!DecodePercent(path, prefix)) {
            error = "the topic prefix \"" + std::string(path) + "\" has a broken %-escape";
            return false;
        }
        if (!CheckTopicPrefix(prefix, error)) {
            return false;
        }
        result.prefix = std::move(prefix);
    }
    endpoint = std::move(result);
    return true;
}

}  // namespace velmora
