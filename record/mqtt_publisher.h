#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mqtt_failure.h"
#include "mqtt_options.h"
#include "publish_queue.h"

struct mosquitto;

namespace velmora {

// A topic the publisher knows; made by AddTopic.
struct MqttTopic {
    const std::string* name = nullptr;
    bool Valid() const { return name != nullptr; }
};

// The result of Start.
struct MqttStartResult {
    MqttFailure failure = MqttFailure::None;
    std::string message;
    bool Ok() const { return failure == MqttFailure::None; }
};

// Something the user should hear about, said once per occasion.
struct MqttNotice {
    enum class Kind {
        BrokerGone,       // an established connection ended; it is tried again
        BrokerBack,       // connected again after an outage
        QueueFull,        // the first message dropped in a gap
        MessagesDropped,  // the end of a gap: how many messages were dropped in it
    };
    Kind kind;
    std::string text;
};

// Figures for a status line; any thread.
struct MqttCounters {
    std::size_t queued = 0;         // waiting or in flight, not yet acknowledged
    std::uint64_t delivered = 0;    // acknowledged by the broker
    std::uint64_t dropped = 0;      // given up because the queue was full
    std::uint64_t outages = 0;      // established connections that ended
    std::uint64_t undelivered = 0;  // still queued when Stop gave up
    bool connected = false;
};

// Publishes messages to an MQTT broker with Debian's libmosquitto, from a thread of its
// own. Callers hand over messages through a bounded queue (PublishQueue) and never wait
// for the network. A message leaves the queue when the broker acknowledges it (QoS 1 and 2)
// or when it is written (QoS 0); when the connection ends, the unacknowledged ones are sent
// again on the next connection, so an outage loses nothing within the queue's limit.
//
// The connection carries a last will: "offline", retained, on the status topic; "online"
// is published there (retained) on every connect, "offline" on an orderly Stop.
//
// Threads: the constructor, Start, Stop and the destructor from one thread; AddTopic,
// Publish and Counters from any. The notice handler runs on the publisher's thread: it
// must not block for long and must not call Start or Stop.
class MqttPublisher {
  public:
    using NoticeHandler = std::function<void(const MqttNotice& notice)>;

    explicit MqttPublisher(MqttOptions options, NoticeHandler onNotice = {});
    // Stop without waiting for the queue.
    ~MqttPublisher();

    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    const MqttOptions& Options() const { return options_; }
    const std::string& StatusTopicName() const { return statusTopic_; }

    // Registers a topic to publish on; invalid (Valid() false) when the broker would refuse
    // it as a publish topic (a wildcard, an empty topic, not UTF-8).
    MqttTopic AddTopic(const std::string& topic);

    // Queues a message; returns at once. Before Start it waits for the first connection;
    // after Stop it is ignored.
    void Publish(MqttTopic topic, std::string payload);

    // Connects and waits for the broker's answer, at most the connect time-out (a host
    // name is first looked up, which takes what the resolver takes); success
    // means the broker accepted the client and took the retained "online". The publisher's
    // thread then keeps the connection, reconnecting after a loss with back-off
    // (reconnectFirst, doubled up to reconnectLongest), until Stop. On a failure nothing
    // runs any more and the result says which class of failure it was.
    [[nodiscard]] MqttStartResult Start();

    // Sends what is queued for at most `drain` while connected, publishes "offline",
    // disconnects and ends the thread. Returns how many messages were left unsent.
    std::uint64_t Stop(std::chrono::milliseconds drain = std::chrono::seconds(5));

    MqttCounters Counters() const;

  private:
    enum class StartState { NotStarted, Pending, Connected, Failed };

    void Run();
    void OpenSession();
    void EndSession(const ConnectionEnd& end);
    void WaitForWork();
    void HandOver();
    void FinishOrderly();
    void ReportDrops(bool final);
    void Notify(MqttNotice::Kind kind, std::string text);
    void LoopFor(std::chrono::milliseconds limit, const std::function<bool()>& done);

    static void OnConnect(mosquitto* client, void* self, int code);
    static void OnDisconnect(mosquitto* client, void* self, int code);
    static void OnPublish(mosquitto* client, void* self, int mid);
    static void OnLog(mosquitto* client, void* self, int level, const char* text);

    const MqttOptions options_;
    const NoticeHandler onNotice_;
    const std::string statusTopic_;
    const std::size_t window_;
    PublishQueue queue_;

    std::mutex topicMutex_;
    std::deque<std::string> topics_;  // under topicMutex_; elements never move

    // Start, stop and the start's outcome.
    std::mutex controlMutex_;
    std::condition_variable controlChanged_;
    StartState startState_ = StartState::NotStarted;  // under controlMutex_
    MqttStartResult startResult_;                     // under controlMutex_
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> stopped_{false};
    std::chrono::milliseconds drain_{0};            // under controlMutex_
    std::chrono::steady_clock::time_point stopAt_;  // under controlMutex_
    std::thread thread_;

    std::atomic<bool> connected_{false};
    std::atomic<std::uint64_t> outages_{0};
    std::atomic<std::uint64_t> undelivered_{0};

    // The publisher's thread only.
    mosquitto* client_ = nullptr;
    bool everConnected_ = false;
    std::chrono::steady_clock::time_point answerDeadline_;
    std::chrono::steady_clock::time_point nextAttempt_;
    std::chrono::milliseconds backoff_;
    int connackCode_ = 0;
    int lastErrno_ = 0;
    std::string tlsDetail_;
    bool sessionBroken_ = false;
    int statusMid_ = -1;
    bool statusAcknowledged_ = false;
    // Acknowledgements that arrive while messages are handed over (QoS 0: as soon as the
    // message is written), applied once the hand-over is done.
    bool handingOver_ = false;
    std::vector<int> earlyAcknowledged_;
    std::uint64_t reportedDropped_ = 0;
    bool dropGap_ = false;
};

}  // namespace velmora
