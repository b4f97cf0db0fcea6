#pragma once

#include <cstddef>
#include <cstdint>

#include "tx_frame.h"

namespace velmora {

inline constexpr uint8_t kTazu68Header = 0x68;
inline constexpr uint8_t kTazu68LongestLength = 60;  // largest L a data frame may carry

// Low 8 bits of the sum of `count` bytes: the Tazu_68 checksum covers offsets 1 to L-1.
uint8_t Tazu68Sum(const uint8_t* bytes, size_t count);

// A command template: header, L and command preset; L is 4 (no data) or 5 (one value).
struct Tazu68Template {
    uint8_t length;
    uint8_t command;
};

inline constexpr Tazu68Template kTazu68ReadBasic{0x04, 0x04};   // "VT5100"/"VT5200"
inline constexpr Tazu68Template kTazu68ReadMotion{0x04, 0x18};  // "VT5300"/"VT5400"
inline constexpr Tazu68Template kTazu68SetBaud{0x05, 0x0B};
inline constexpr Tazu68Template kTazu68SetOutputRate{0x05, 0x0C};
inline constexpr Tazu68Template kTazu68SetAddress{0x05, 0x0F};
inline constexpr Tazu68Template kTazu68Save{0x04, 0x53};

// The address-0 command always goes to address FF: 68 05 FF 0F 00 13.
inline constexpr uint8_t kTazu68AddressZeroTarget = 0xFF;

// Fills in the address (and the value when L is 5) and the checksum.
void BuildTazu68Frame(uint8_t address, Tazu68Template command, uint8_t value, TxFrame& frame);

}  // namespace velmora
