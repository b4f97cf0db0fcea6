#pragma once

#include <string>

#include "sensor_state.h"

namespace velmora::sim {

// The line setting a tool has put on the device, as the master side shows it. The
// pseudo-terminal driver clears the parity-enable flag but keeps the odd-parity flag,
// so "N" and "E" look alike; baud rate, data bits and stop bits show fully.
struct PeerLine {
    int baud = 0;               // 0 when the speed is none of the serial rates
    bool odd = false;           // PARODD
    bool parityEnable = false;  // PARENB, in case a driver shows it
    bool eightBitsOneStop = true;

    bool Matches(const LineSetting& own) const;
    bool operator==(const PeerLine& other) const {
        return baud == other.baud && odd == other.odd && parityEnable == other.parityEnable &&
               eightBitsOneStop == other.eightBitsOneStop;
    }
    bool operator!=(const PeerLine& other) const { return !(*this == other); }
    // "9600 O", "9600 N/E", "9600 E", "9600 N/E 7bit"
    std::string Describe() const;
};

// The sensor's side of a pseudo-terminal pair.
class PtyDevice {
  public:
    PtyDevice() = default;
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;
    ~PtyDevice();

    // Opens the pair and gives the device raw mode and the sensor's line setting, as a
    // device holds its last setting when nobody has it open. False with `error` set.
    bool Open(const LineSetting& initial, std::string& error);

    int fd() const { return master_; }
    const std::string& devicePath() const { return devicePath_; }

    PeerLine ReadPeerLine() const;
    // Whether a program has the device open: with nobody there the master side hangs up.
    bool PeerPresent() const;
    // Drops bytes written but not read by the program that has closed the device, as
    // a serial port forgets what arrived while it was closed.
    void DiscardUnread();

  private:
    int master_ = -1;
    std::string devicePath_;
};

}  // namespace velmora::sim
