#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The received bytes of one line of captured traffic: a traffic-log line ("Rx: " and
// "Tx: " runs, several on one line after a timed-out reply) or bare hex bytes, which
// count as received. Transmitted runs are skipped. Nothing when the line holds a token
// that is neither a marker nor a hex byte; `badToken` then names it.
std::optional<std::vector<uint8_t>> ReceivedBytesOfLine(std::string_view line,
                                                        std::string* badToken);

}  // namespace velmora
