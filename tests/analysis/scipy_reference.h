#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmora::test {

// Runs tests/analysis/scipy_reference.py (Debian's python3 with scipy and numpy) on the
// signals and requests given, in a temporary folder, and reads back what it computed.
class ScipyReference {
  public:
    ScipyReference();
    ~ScipyReference();

    // A signal the requests name; its samples are written with every digit.
    void AddSignal(const std::string& name, const std::vector<double>& samples, double rate);
    // One line of the script's request list without its id (e.g. "welch noise hann 256
    // 128 density constant"); returns the id whose result Result() gives.
    std::string Request(const std::string& kind, const std::string& arguments);

    // Runs the script once; false with the reason in error() when it did not finish.
    bool Run();
    const std::string& error() const { return error_; }

    // The numbers of each line of a request's result.
    std::vector<std::vector<double>> Result(const std::string& id) const;

  private:
    std::string folder_;
    std::string requests_;
    std::string error_;
    int nextId_ = 0;
};

}  // namespace velmora::test
