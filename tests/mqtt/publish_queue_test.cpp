#include "record/publish_queue.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

const std::string kTopic = "t";

void PushNumbers(PublishQueue& queue, int from, int to) {
    for (int n = from; n <= to; ++n) {
        queue.Push(&kTopic, std::to_string(n));
    }
}

// Hands `count` messages to a pretend connection, giving them ids 1, 2, …
std::vector<int> Send(PublishQueue& queue, std::size_t count, int firstId) {
    const std::size_t first = queue.InFlightCount();
    const std::size_t moved = queue.TakeForSending(count);
    std::vector<int> ids;
    for (std::size_t i = 0; i < moved; ++i) {
        queue.SetMessageId(first + i, firstId + static_cast<int>(i));
        ids.push_back(firstId + static_cast<int>(i));
    }
    return ids;
}

std::vector<std::string> InFlightPayloads(PublishQueue& queue) {
    std::vector<std::string> payloads;
    for (std::size_t i = 0; i < queue.InFlightCount(); ++i) {
        payloads.push_back(queue.InFlight(i).payload);
    }
    return payloads;
}

TEST(PublishQueue, PastTheLimitTheOldestGoAndAreCounted) {
    PublishQueue queue(5);
    PushNumbers(queue, 1, 12);
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.Dropped(), 7u);
    Send(queue, 10, 1);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"8", "9", "10", "11", "12"}));
}

TEST(PublishQueue, MessagesInFlightAreNeverDroppedAndCountTowardsTheLimit) {
    PublishQueue queue(5);
    PushNumbers(queue, 1, 3);
    Send(queue, 2, 1);  // 1 and 2 in flight
    PushNumbers(queue, 4, 7);
    // 3 went first, then 4: the messages in flight stay.
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"1", "2"}));
    Send(queue, 10, 3);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"1", "2", "5", "6", "7"}));
}

TEST(PublishQueue, MessagesLeaveOnlyWhenAcknowledgedAndInOrder) {
    PublishQueue queue(100);
    PushNumbers(queue, 1, 4);
    Send(queue, 4, 10);  // ids 10..13
    EXPECT_TRUE(queue.Acknowledge(12));
    EXPECT_EQ(queue.Delivered(), 0u);  // 10 and 11 are still out
    EXPECT_EQ(queue.Size(), 4u);
    EXPECT_TRUE(queue.Acknowledge(10));
    EXPECT_EQ(queue.Delivered(), 1u);
    EXPECT_TRUE(queue.Acknowledge(11));
    EXPECT_EQ(queue.Delivered(), 3u);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"4"}));
    EXPECT_FALSE(queue.Acknowledge(99));
    EXPECT_FALSE(queue.Acknowledge(12));  // already done
}

TEST(PublishQueue, AnEndedConnectionPutsItsMessagesBackInFront) {
    PublishQueue queue(100);
    PushNumbers(queue, 1, 5);
    Send(queue, 3, 1);  // 1, 2, 3 in flight
    EXPECT_TRUE(queue.Acknowledge(2));
    queue.ReturnInFlight();
    EXPECT_EQ(queue.InFlightCount(), 0u);
    EXPECT_EQ(queue.Delivered(), 1u);  // 2 arrived
    EXPECT_EQ(queue.Size(), 4u);
    Send(queue, 10, 1);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"1", "3", "4", "5"}));
}

TEST(PublishQueue, ARejectedMessageIsDroppedAndCounted) {
    PublishQueue queue(100);
    PushNumbers(queue, 1, 3);
    Send(queue, 3, 1);
    queue.Reject(1);
    EXPECT_EQ(queue.Dropped(), 1u);
    EXPECT_EQ(InFlightPayloads(queue), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(queue.Discard(), 2u);
    EXPECT_EQ(queue.Size(), 0u);
}

// Callers push while the connection's thread sends and acknowledges: every message is
// delivered or dropped, none twice.
TEST(PublishQueue, CallersAndTheConnectionShareItSafely) {
    PublishQueue queue(1000);
    constexpr int kCount = 100000;
    std::thread caller([&] { PushNumbers(queue, 1, kCount); });
    int id = 0;
    std::vector<int> seen;
    while (queue.Delivered() + queue.Dropped() < kCount) {
        const std::size_t first = queue.InFlightCount();
        const std::size_t moved = queue.TakeForSending(50);
        for (std::size_t i = 0; i < moved; ++i) {
            queue.SetMessageId(first + i, ++id);
            seen.push_back(std::stoi(queue.InFlight(first + i).payload));
        }
        while (queue.InFlightCount() > 0) {
            queue.Acknowledge(id - static_cast<int>(queue.InFlightCount()) + 1);
        }
    }
    caller.join();
    EXPECT_EQ(queue.Delivered() + queue.Dropped(), static_cast<std::uint64_t>(kCount));
    EXPECT_EQ(seen.size(), queue.Delivered());
    for (std::size_t i = 1; i < seen.size(); ++i) {
        ASSERT_LT(seen[i - 1], seen[i]);
    }
}

}  // namespace
}  // namespace velmora
