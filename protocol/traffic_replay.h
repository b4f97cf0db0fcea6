#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "measurements.h"
#include "receive_link.h"
#include "receivers.h"

namespace velmora {

// Captured traffic fed line by line through the window's receive machines and decoders:
// what `velmora-cli decode` prints and what a traffic log opened for study holds. Only
// received bytes count, as one continuous stream: a line end is not a frame end.
class TrafficReplay {
  public:
    // Called for every published measurement with its 21 value texts.
    using Published = std::function<void(const ValueTexts& texts)>;

    TrafficReplay(const DecodeContext& context, Published published);
    TrafficReplay(const TrafficReplay&) = delete;
    TrafficReplay& operator=(const TrafficReplay&) = delete;

    // One line of a traffic log or of bare hex bytes. False (nothing fed) when the line
    // holds a token that is neither a marker nor a hex byte; `badToken` then names it.
    [[nodiscard]] bool FeedLine(std::string_view line, std::string* badToken);

    // Complete frames, measurements published, and frames rejected as the window's
    // Miscount counts them (a bad checksum, or too short to decode): frames = published +
    // miscount.
    int Frames() const { return link_->frameCount; }
    long PublishedCount() const { return events_.published; }
    double Miscount() const { return link_->missCount; }

  private:
    class Events : public ReceiveEvents {
      public:
        Events(Measurements& measurements, Published onPublished)
            : measurements_(measurements), onPublished_(std::move(onPublished)) {}
        void StopReplyTimer() override {}
        void ConfigAcknowledged() override {}
        void PublishMeasurement() override;

        long published = 0;

      private:
        Measurements& measurements_;
        Published onPublished_;
    };

    DecodeContext context_;
    std::unique_ptr<Measurements> measurements_;
    std::unique_ptr<ReceiveLink> link_;
    Events events_;
    ReceiveMachines machines_;
};

}  // namespace velmora
