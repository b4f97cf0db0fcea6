#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// A request or command frame as built for the line. Each sender owns its TxFrame, so
// the poll worker and the window never build into the same storage.
struct TxFrame {
    static constexpr size_t kCapacity = 8;  // the longest frame any builder produces
    std::array<uint8_t, kCapacity> bytes{};
    uint8_t length = 0;

    const uint8_t* data() const { return bytes.data(); }
    size_t size() const { return length; }
};

}  // namespace velmora
