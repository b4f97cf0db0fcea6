#pragma once

#include <string>

#include "protocol/traffic_log.h"

namespace velmora {

class TrafficBoxView;

// The traffic box: pending log text is appended while the box holds fewer than 65,535
// characters (cut at that limit); once it is full, the new text replaces all of it.
// The box's text is kept here exactly as logged ("\r\n" line ends); the view shows it
// with plain line breaks.
class LogBox {
  public:
    // The box shows what is flushed from then on; it outlives this object (both belong to
    // the window).
    void Attach(TrafficBoxView* view);
    // Moves the pending log text into the box; nothing happens when there is none.
    void Flush(TrafficLog& log);
    const std::string& Text() const { return text_; }

  private:
    TrafficBoxView* view_ = nullptr;
    std::string text_;
};

}  // namespace velmora
