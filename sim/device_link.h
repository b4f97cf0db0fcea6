#pragma once

#include <string>

namespace velmora::sim {

// The symbolic link under which the sensor's device appears. A link left behind by an
// earlier run is replaced; anything else at the path is left alone.
class DeviceLink {
  public:
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink() { Remove(); }

    bool Create(const std::string& target, const std::string& path, std::string& error);
    // Removes the link if it still points at our device.
    void Remove();

  private:
    std::string target_;
    std::string path_;
};

}  // namespace velmora::sim
