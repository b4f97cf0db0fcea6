#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// A small sensor on a pseudo-terminal, for the window's tests: it answers read requests
// (answer mode), streams frames by itself (auto mode) or stays silent, and records every
// request it receives. Close() is an unplugged adapter: the device disappears.
class ScriptedSensor {
  public:
    struct Config {
        std::string link;  // symbolic link to the device
        int protocolIndex = 1;
        int modelIndex = 2;
        uint8_t address = 1;
        enum Mode { Answer, Auto, Silent } mode = Answer;
        int rateHz = 100;
    };

    explicit ScriptedSensor(Config config);
    ~ScriptedSensor();
    ScriptedSensor(const ScriptedSensor&) = delete;
    ScriptedSensor& operator=(const ScriptedSensor&) = delete;

    void Close();
    struct Request {
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point when;
    };
    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    int Baud() const;  // the baud rate the tool set on the line
    // The measurement frame the sensor sends as its n-th frame.
    static std::vector<uint8_t> DataFrame(const Config& config, uint8_t n);

  private:
    void Run();
    void OnBytes(const uint8_t* bytes, size_t count);

    Config config_;
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<uint8_t> pending_;
    uint8_t counter_ = 0;
};

}  // namespace velmora::test
