#pragma once

#include <QPointer>
#include <string>

#include "protocol/traffic_log.h"
#include "serial/traffic_view.h"

namespace velmora {

// The traffic box: pending log text is appended while the box holds fewer than 65,535
// characters (cut at that limit); once it is full, the new text replaces all of it.
// The box's text is kept here exactly as logged ("\r\n" line ends); the view shows it
// with plain line breaks.
class LogBox {
  public:
    void Attach(TrafficView* view);
    // Moves the pending log text into the box; nothing happens when there is none.
    void Flush(TrafficLog& log);
    const std::string& Text() const { return text_; }

  private:
    QPointer<TrafficView> view_;
    std::string text_;
};

}  // namespace velmora
