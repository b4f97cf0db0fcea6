#pragma once

#include <cstdio>
#include <string>

namespace velmora {

// A line on standard error that is rewritten in place: progress and status. It is shown
// only when standard error is a terminal; messages go out either way, on lines of their
// own.
class StatusLine {
  public:
    explicit StatusLine(std::FILE* err);
    ~StatusLine();

    bool enabled() const { return enabled_; }
    // Rewrites the line (nothing when standard error is not a terminal).
    void Show(const std::string& text);
    // Removes the line.
    void Clear();
    // A message of its own: written on a line of its own, the status line drawn again after.
    void Message(const std::string& text);

  private:
    std::FILE* err_;
    bool enabled_;
    std::string shown_;
};

}  // namespace velmora
