#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace velmora {

// A message waiting for the broker. `topic` points into the publisher's topic table,
// which lives as long as the publisher.
struct QueuedMessage {
    const std::string* topic = nullptr;
    std::string payload;
};

// The messages not yet acknowledged by the broker, oldest first: those waiting, shared
// with the callers under one lock, and those handed to the connection ("in flight"),
// which only the connection's thread touches. Together they hold at most `limit`
// messages; past it the oldest waiting message is dropped and counted. A message leaves
// only when the broker acknowledges it (or it is dropped); when a connection ends, the
// messages in flight go back in front of the waiting ones, to be sent again.
class PublishQueue {
  public:
    explicit PublishQueue(std::size_t limit) : limit_(limit == 0 ? 1 : limit) {}

    std::size_t Limit() const { return limit_; }

    // Any thread. Returns at once.
    void Push(const std::string* topic, std::string payload);

    // The connection's thread: moves up to `count` waiting messages (oldest first) to the
    // end of the messages in flight and returns how many moved.
    std::size_t TakeForSending(std::size_t count);
    // The connection's thread: the message `index` places from the front of those in
    // flight, and the message id the connection gave it.
    QueuedMessage& InFlight(std::size_t index) { return inFlight_[index].message; }
    void SetMessageId(std::size_t index, int mid) { inFlight_[index].mid = mid; }
    std::size_t InFlightCount() const { return inFlight_.size(); }
    // The connection's thread: the broker acknowledged message `mid`. Acknowledged
    // messages leave from the front, so the order is kept. Returns false for an unknown id.
    bool Acknowledge(int mid);
    // The connection's thread: the message `index` places from the front of those in
    // flight can never be sent (the connection refused it); it is dropped and counted.
    void Reject(std::size_t index);
    // The connection's thread: the connection ended; whatever is in flight waits again,
    // in front of the rest, in its order.
    void ReturnInFlight();

    // Any thread.
    std::size_t Size() const;
    std::uint64_t Dropped() const;
    std::uint64_t Delivered() const;
    // The connection's thread, or any once it has ended: gives up everything (the end of
    // a run); returns how many messages were given up.
    std::uint64_t Discard();

  private:
    struct Flight {
        QueuedMessage message;
        int mid = 0;
        bool acknowledged = false;
    };

    void PopAcknowledged();

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::deque<QueuedMessage> waiting_;  // under mutex_
    std::size_t inFlightCount_ = 0;      // under mutex_: inFlight_.size()
    std::uint64_t dropped_ = 0;          // under mutex_
    std::uint64_t delivered_ = 0;        // under mutex_
    std::deque<Flight> inFlight_;        // the connection's thread only
};

}  // namespace velmora
