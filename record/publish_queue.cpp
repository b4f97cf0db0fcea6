/*
 * Moves messages from waiting to in flight to delivered, with the oldest at the front of both
 * deques. Callers on any thread touch only the waiting deque and the counters, under the mutex.
 * The in-flight deque belongs to the connection's thread, so each change to it is mirrored in
 * inFlightCount_ under the lock, where Push and Size can read it.
 */
#include "publish_queue.h"

namespace velmora {

void PublishQueue::Push(const std::string* topic, std::string payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(QueuedMessage{topic, std::move(payload)});
    // A message in flight cannot be taken back from the connection, so the oldest waiting
    // one goes (with a limit above the in-flight window one always waits).
    if (waiting_.size() + inFlightCount_ > limit_) {
        // Each Push adds one message, so dropping one is enough to get back to the limit.
        waiting_.pop_front();
        ++dropped_;
    }
}

std::size_t PublishQueue::TakeForSending(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t moved = 0;
    while (moved < count && !waiting_.empty()) {
        inFlight_.push_back(Flight{std::move(waiting_.front())});
        waiting_.pop_front();
        ++moved;
    }
    inFlightCount_ = inFlight_.size();
    return moved;
}

bool PublishQueue::Acknowledge(int mid) {
    for (Flight& flight : inFlight_) {
        // An id already marked is passed over, so a repeated acknowledgement returns false.
        if (flight.mid == mid && !flight.acknowledged) {
            flight.acknowledged = true;
            PopAcknowledged();
            return true;
        }
    }
    return false;
}

void PublishQueue::Reject(std::size_t index) {
    inFlight_.erase(inFlight_.begin() + static_cast<std::ptrdiff_t>(index));
    std::lock_guard<std::mutex> lock(mutex_);
    inFlightCount_ = inFlight_.size();
    ++dropped_;
}

// Removes the acknowledged run at the front only. With 1, 2, 3 in flight, acknowledging 2 removes
// nothing; acknowledging 1 then removes both and adds 2 to delivered_.
void PublishQueue::PopAcknowledged() {
    std::size_t popped = 0;
    while (!inFlight_.empty() && inFlight_.front().acknowledged) {
        inFlight_.pop_front();
        ++popped;
    }
    if (popped == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inFlightCount_ = inFlight_.size();
    delivered_ += popped;
}

void PublishQueue::ReturnInFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Walking from the newest back while pushing to the front keeps the order: 1, 2 in flight
    // before waiting 3 become 1, 2, 3.
    for (auto flight = inFlight_.rbegin(); flight != inFlight_.rend(); ++flight) {
        if (flight->acknowledged) {
            ++delivered_;  // acknowledged behind an unacknowledged one: it arrived
        } else {
            waiting_.push_front(std::move(flight->message));
        }
    }
    inFlight_.clear();
    inFlightCount_ = 0;
}

std::size_t PublishQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size() + inFlightCount_;
}

std::uint64_t PublishQueue::Dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

std::uint64_t PublishQueue::Delivered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

std::uint64_t PublishQueue::Discard() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t given = waiting_.size() + inFlight_.size();
    waiting_.clear();
    inFlight_.clear();
    inFlightCount_ = 0;
    return given;
}

}  // namespace velmora
