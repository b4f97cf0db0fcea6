/*
 * Parses each captured line in full, feeds its received bytes to the receive machines and passes
 * the texts of each measurement they publish to a callback.
 */
#include "traffic_replay.h"

#include <utility>

#include "traffic_text.h"

namespace velmora {

void TrafficReplay::Events::PublishMeasurement() {
    measurements_.PublishMeasurement();
    ++published;
    if (onPublished_) {
        onPublished_(measurements_.Texts());
    }
}

// events_ and machines_ are built from the objects behind measurements_ and link_, so those two
// members must stay declared before them.
TrafficReplay::TrafficReplay(const DecodeContext& context, Published published)
    : context_(context),
      measurements_(std::make_unique<Measurements>()),
      link_(std::make_unique<ReceiveLink>()),
      events_(*measurements_, std::move(published)),
      machines_(*link_, measurements_->Target(), events_) {}

bool TrafficReplay::FeedLine(std::string_view line, std::string* badToken) {
    const auto bytes = ReceivedBytesOfLine(line, badToken);
    if (!bytes) {
        return false;
    }
    machines_.Feed(bytes->data(), bytes->size(), context_);
    link_->trafficLog.Take();  // a replay needs no log text
    return true;
}

}  // namespace velmora
