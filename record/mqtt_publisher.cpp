/*
 * Keeps one broker connection alive on a thread of its own and moves queued messages through it.
 * Publish pushes into queue_; Run drives the client library, opening a client with OpenSession,
 * passing messages on with HandOver and letting mosquitto_loop call back into OnConnect and
 * OnPublish. A failure met inside a callback is just recorded, and Run ends the session once the
 * loop has returned. Start and Stop meet the thread through controlMutex_ and controlChanged_.
 */
#include "mqtt_publisher.h"

#include <mosquitto.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "mqtt_topics.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While connected and busy the thread wakes once per tick: it hands over what callers
// queued since and reads the broker's acknowledgements, so its cost does not grow with
// every message (a wake-up per message cost more than the messages themselves).
constexpr milliseconds kTick{20};
// With nothing queued or unacknowledged it looks less often: on a virtual machine a
// wake-up costs as much as a message, and a caller that woke it would pay that too.
constexpr milliseconds kIdleTick{250};
// While connecting, and at Stop, it waits in the client library's loop, which wakes as
// soon as the socket has something.
constexpr int kLoopTickMs = 10;
// At Stop: the wait for the broker's acknowledgement of "offline", and for the disconnect.
constexpr milliseconds kStatusWait{1000};
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";
// The status messages go with QoS 1 whatever the data's QoS: they must arrive.
constexpr int kStatusQos = 1;

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The host level is filled first because the default client id is derived from it. A queue limit
// below 2 becomes 2, since WindowFor gives up to half of it to messages in flight.
MqttOptions WithDefaults(MqttOptions options) {
    if (options.hostLevel.empty()) {
        options.hostLevel = LocalHostLevel();
    }
    if (options.clientId.empty()) {
        options.clientId = DefaultClientId(options.hostLevel);
    }
    options.queueLimit = std::max<std::size_t>(options.queueLimit, 2);
    return options;
}

// Below the queue's limit, so that a message always waits that can be dropped for a new one.
std::size_t WindowFor(const MqttOptions& options) {
    // With a queue limit of 100 and a window of 80 the result is min(80, 50) = 50. A configured
    // window of 0 becomes 1, as otherwise HandOver would never send anything.
    return std::max<std::size_t>(1, std::min(options.inFlightWindow, options.queueLimit / 2));
}

std::string DurationText(milliseconds duration) {
    if (duration.count() % 1000 == 0) {
        return std::to_string(duration.count() / 1000) + " s";
    }
    return std::to_string(duration.count()) + " ms";
}

// Why an established connection ended, for "broker gone: …".
std::string LostReason(int code, int error) {
    if (code == MOSQ_ERR_KEEPALIVE) {
        return "no answer within the keep-alive time";
    }
    // EAGAIN only says that a non-blocking socket had nothing to give at that moment, so it is no
    // reason to show a user.
    if (error != 0 && error != EAGAIN) {
        return std::strerror(error);
    }
    return "the connection was lost";
}

// getpeername fails until the TCP handshake is complete. This lets Run tell a host that accepted
// the connection but gave no MQTT answer from one that never answered.
bool TcpConnected(mosquitto* client) {
    const int fd = mosquitto_socket(client);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return fd >= 0 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace

// The status topic, window, queue and back-off are computed from options_, with its defaults
// filled in, and not from the moved-from parameter, so options_ must stay declared before them.
MqttPublisher::MqttPublisher(MqttOptions options, NoticeHandler onNotice)
    : options_(WithDefaults(std::move(options))),
      onNotice_(std::move(onNotice)),
      statusTopic_(StatusTopic(options_.endpoint.prefix, options_.hostLevel)),
      window_(WindowFor(options_)),
      queue_(options_.queueLimit),
      backoff_(options_.reconnectFirst) {
    InitLibrary();
}

// A zero drain skips the queue but, on a live connection, still publishes "offline" and
// disconnects, so destruction can take up to about twice kStatusWait.
MqttPublisher::~MqttPublisher() {
    Stop(milliseconds(0));
}

MqttTopic MqttPublisher::AddTopic(const std::string& topic) {
    // An embedded NUL is refused separately because mosquitto_publish later receives the topic as
    // a C string and would stop at it.
    if (topic.empty() || topic.find('\0') != std::string::npos ||
        mosquitto_pub_topic_check2(topic.c_str(), topic.size()) != MOSQ_ERR_SUCCESS ||
        mosquitto_validate_utf8(topic.c_str(), static_cast<int>(topic.size())) !=
            MOSQ_ERR_SUCCESS) {
        return {};
    }
    std::lock_guard<std::mutex> lock(topicMutex_);
    // A repeated topic returns the pointer already handed out. Queued messages hold these pointers
    // too, and the deque keeps them valid as it grows at the end.
    for (const std::string& known : topics_) {
        if (known == topic) {
            return {&known};
        }
    }
    topics_.push_back(topic);
    return {&topics_.back()};
}

void MqttPublisher::Publish(MqttTopic topic, std::string payload) {
    if (!topic.Valid() || stopped_) {
        return;
    }
    queue_.Push(topic.name, std::move(payload));
}

MqttStartResult MqttPublisher::Start() {
    {
        std::unique_lock<std::mutex> lock(controlMutex_);
        if (stopped_) {
            return {MqttFailure::NotAnswering, "the publisher was stopped before it started"};
        }
        if (startState_ != StartState::NotStarted) {
            controlChanged_.wait(lock, [this] { return startState_ != StartState::Pending; });
            return startResult_;
        }
        startState_ = StartState::Pending;
    }
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(controlMutex_);
    controlChanged_.wait(lock, [this] { return startState_ != StartState::Pending; });
    const MqttStartResult result = startResult_;
    const bool failed = startState_ == StartState::Failed;
    lock.unlock();
    if (failed) {
        thread_.join();
        stopped_ = true;
    }
    return result;
}

std::uint64_t MqttPublisher::Stop(milliseconds drain) {
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        drain_ = drain;
        // Fixing the moment here makes the time the thread needs to notice the request count
        // against the drain: with 5 s and 20 ms to wake, 4.98 s remain.
        stopAt_ = Clock::now();
        stopped_ = true;
        // Set under controlMutex_ so that a thread between testing its wait condition and falling
        // asleep cannot miss the notification.
        stopRequested_ = true;
    }
    controlChanged_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    undelivered_ += queue_.Discard();
    return undelivered_;
}

// Each figure is read on its own, so together they need not describe one instant: a message
// acknowledged between the reading of queued and delivered counts in both.
MqttCounters MqttPublisher::Counters() const {
    MqttCounters counters;
    counters.queued = queue_.Size();
    counters.delivered = queue_.Delivered();
    counters.dropped = queue_.Dropped();
    counters.outages = outages_;
    counters.undelivered = undelivered_;
    counters.connected = connected_;
    return counters;
}

void MqttPublisher::Notify(MqttNotice::Kind kind, std::string text) {
    if (onNotice_) {
        onNotice_(MqttNotice{kind, std::move(text)});
    }
}

void MqttPublisher::Run() {
    nextAttempt_ = Clock::now();
    bool gaveUp = false;
    while (!gaveUp) {
        if (client_ == nullptr) {
            {
                std::unique_lock<std::mutex> lock(controlMutex_);
                controlChanged_.wait_until(lock, nextAttempt_,
                                           [this] { return stopRequested_.load(); });
            }
            if (stopRequested_) {
                break;
            }
            OpenSession();
            gaveUp = !everConnected_ && client_ == nullptr;
            continue;
        }
        if (connected_) {
            WaitForWork();
            if (stopRequested_) {
                FinishOrderly();
                break;
            }
            HandOver();
        }
        errno = 0;
        // When connected, WaitForWork has already done the waiting, so the loop only handles what
        // is ready. While connecting, the loop itself does the waiting.
        const int code = mosquitto_loop(client_, connected_ ? 0 : kLoopTickMs, 1);
        const int error = lastErrno_ != 0 ? lastErrno_ : errno;
        // A refusal or a failed hand-over is noted in a field and need not show in the loop's
        // return code, so all three are tested.
        if (code != MOSQ_ERR_SUCCESS || connackCode_ != 0 || sessionBroken_) {
            EndSession(connected_ && everConnected_
                           ? ConnectionEnd{MqttFailure::Unreachable, LostReason(code, error)}
                           : ClassifyConnectionEnd(code, error, connackCode_, tlsDetail_,
                                                   options_.endpoint.tls));
            gaveUp = !everConnected_;
            continue;
        }
        // The first connection counts once the broker has taken "online"; later ones at
        // their CONNACK.
        if ((!connected_ || !everConnected_) && Clock::now() >= answerDeadline_) {
            const std::string within = " within " + DurationText(options_.connectTimeout);
            EndSession(TcpConnected(client_)
                           ? ConnectionEnd{MqttFailure::NotAnswering, "no MQTT answer" + within}
                           : ConnectionEnd{MqttFailure::Unreachable,
                                           "no answer to the connection request" + within});
            gaveUp = !everConnected_;
            continue;
        }
        if (stopRequested_ && !connected_) {
            break;  // still connecting: nothing to finish
        }
        ReportDrops(false);
    }
    if (client_ != nullptr) {
        mosquitto_destroy(client_);
        client_ = nullptr;
        connected_ = false;
        queue_.ReturnInFlight();
    }
    if (!gaveUp) {
        ReportDrops(true);
    }
}

void MqttPublisher::OpenSession() {
    // Message ids start anew with each client, so an id or error kept from the last session could
    // be mistaken for one of this session.
    connackCode_ = 0;
    lastErrno_ = 0;
    tlsDetail_.clear();
    sessionBroken_ = false;
    statusMid_ = -1;
    earlyAcknowledged_.clear();

    // A fresh client for every connection: nothing of an earlier one stays in the library,
    // the queue alone holds what must be sent again.
    client_ = mosquitto_new(options_.clientId.c_str(), true, this);
    if (client_ == nullptr) {
        EndSession({MqttFailure::Unreachable,
                    std::string("cannot create the MQTT client: ") + std::strerror(errno)});
        return;
    }
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // One more than the data window leaves a slot for the status message, which could otherwise
    // wait behind the data.
    mosquitto_max_inflight_messages_set(client_, static_cast<unsigned>(window_ + 1));
    mosquitto_connect_callback_set(client_, &MqttPublisher::OnConnect);
    mosquitto_disconnect_callback_set(client_, &MqttPublisher::OnDisconnect);
    mosquitto_publish_callback_set(client_, &MqttPublisher::OnPublish);
    mosquitto_log_callback_set(client_, &MqttPublisher::OnLog);

    // The will travels in the CONNECT packet, so it must be set before connecting. The broker
    // publishes it if the connection ends without a DISCONNECT.
    int code = mosquitto_will_set(client_, statusTopic_.c_str(), static_cast<int>(kOffline.size()),
                                  kOffline.data(), kStatusQos, true);
    if (code == MOSQ_ERR_SUCCESS && !options_.credentials.Empty()) {
        const std::string& password = options_.credentials.password;
        code = mosquitto_username_pw_set(client_, options_.credentials.user.c_str(),
                                         password.empty() ? nullptr : password.c_str());
    }
    if (code == MOSQ_ERR_SUCCESS && options_.endpoint.tls) {
        // Without a CA file the system's certificate authorities are trusted.
        const bool ownCa = !options_.caFile.empty();
        code = mosquitto_tls_set(
            client_, ownCa ? options_.caFile.c_str() : nullptr, ownCa ? nullptr : "/etc/ssl/certs",
            options_.certFile.empty() ? nullptr : options_.certFile.c_str(),
            options_.keyFile.empty() ? nullptr : options_.keyFile.c_str(), nullptr);
        if (code != MOSQ_ERR_SUCCESS) {
            EndSession({MqttFailure::Tls,
                        std::string("the TLS files cannot be used: ") + mosquitto_strerror(code)});
            return;
        }
    }
    if (code != MOSQ_ERR_SUCCESS) {
        EndSession({MqttFailure::Refused, mosquitto_strerror(code)});
        return;
    }

    answerDeadline_ = Clock::now() + options_.connectTimeout;
    errno = 0;
    code = mosquitto_connect_async(client_, options_.endpoint.host.c_str(), options_.endpoint.port,
                                   options_.keepAliveSeconds);
    const int error = errno;
    if (code != MOSQ_ERR_SUCCESS) {
        EndSession(ClassifyConnectionEnd(code, error, 0, tlsDetail_, options_.endpoint.tls));
    }
}

// Ends a failed attempt or a lost connection. Before the first success it wakes Start with the
// failure and plans nothing more; afterwards it plans the next attempt. Only an established
// connection counts as an outage, so repeated failed attempts stay quiet.
void MqttPublisher::EndSession(const ConnectionEnd& end) {
    const bool wasConnected = connected_;
    if (client_ != nullptr) {
        mosquitto_destroy(client_);
        client_ = nullptr;
    }
    connected_ = false;
    queue_.ReturnInFlight();
    earlyAcknowledged_.clear();
    const std::string hostPort = options_.endpoint.HostPort();
    if (!everConnected_) {
        {
            std::lock_guard<std::mutex> lock(controlMutex_);
            startState_ = StartState::Failed;
            startResult_ = {end.kind, StartFailureMessage(end, hostPort)};
        }
        controlChanged_.notify_all();
        return;
    }
    if (wasConnected) {
        ++outages_;
        Notify(MqttNotice::Kind::BrokerGone,
               "broker gone: " + end.reason + " (" + hostPort + "); trying again");
    }
    // With reconnectFirst 1 s and reconnectLongest 5 s the waits are 1, 2, 4, 5 and 5 s; OnConnect
    // sets the wait back to the first.
    nextAttempt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, options_.reconnectLongest);
}

// Publish does not signal controlChanged_, so a message queued during an idle wait may stay up to
// 250 ms before it is handed over; only Stop ends the wait early.
void MqttPublisher::WaitForWork() {
    const bool idle = statusMid_ == -1 && queue_.Size() == 0;
    std::unique_lock<std::mutex> lock(controlMutex_);
    controlChanged_.wait_for(lock, idle ? kIdleTick : kTick,
                             [this] { return stopRequested_.load(); });
}

void MqttPublisher::HandOver() {
    // Messages already in flight hold the front indices, and the newly taken ones follow from
    // first up to end. With a window of 10 and 7 in flight, at most 3 are taken.
    const std::size_t first = queue_.InFlightCount();
    if (first >= window_) {
        return;
    }
    std::size_t end = first + queue_.TakeForSending(window_ - first);
    handingOver_ = true;
    for (std::size_t index = first; index < end;) {
        const QueuedMessage& message = queue_.InFlight(index);
        int mid = 0;
        const int code = mosquitto_publish(client_, &mid, message.topic->c_str(),
                                           static_cast<int>(message.payload.size()),
                                           message.payload.data(), options_.qos, false);
        if (code == MOSQ_ERR_SUCCESS) {
            queue_.SetMessageId(index, mid);
            ++index;
        } else if (code == MOSQ_ERR_PAYLOAD_SIZE || code == MOSQ_ERR_OVERSIZE_PACKET ||
                   code == MOSQ_ERR_MALFORMED_UTF8 || code == MOSQ_ERR_INVAL) {
            // Rejecting moves the next message to this index, so index stays and end shrinks; one
            // bad message does not block those behind it.
            queue_.Reject(index);  // the broker could never take it
            --end;
        } else {
            lastErrno_ = errno;
            sessionBroken_ = true;  // the session ends: the unsent ones wait again
            break;
        }
    }
    handingOver_ = false;
    for (const int mid : earlyAcknowledged_) {
        queue_.Acknowledge(mid);
    }
    earlyAcknowledged_.clear();
}

// Used while stopping: a lost connection is cleaned up here without EndSession, so no retry is
// planned and no outage is counted. The test of client_ comes before done(), because done may call
// HandOver, which uses the client.
void MqttPublisher::LoopFor(milliseconds limit, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + limit;
    while (client_ != nullptr && !done() && Clock::now() < deadline) {
        if (mosquitto_loop(client_, kLoopTickMs, 1) != MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(client_);
            client_ = nullptr;
            connected_ = false;
            queue_.ReturnInFlight();
        }
    }
}

void MqttPublisher::FinishOrderly() {
    milliseconds drain;
    Clock::time_point stopAt;
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        drain = drain_;
        stopAt = stopAt_;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(stopAt + drain - Clock::now());
    LoopFor(left, [this] {
        HandOver();
        return queue_.Size() == 0 || sessionBroken_;
    });
    // Without a DISCONNECT the broker publishes the will, so the status topic still turns to
    // "offline".
    if (client_ == nullptr || !connected_ || sessionBroken_) {
        return;
    }
    // This may still be true from the acknowledgement of "online", which would end the wait below
    // at once.
    statusAcknowledged_ = false;
    if (mosquitto_publish(client_, &statusMid_, statusTopic_.c_str(),
                          static_cast<int>(kOffline.size()), kOffline.data(), kStatusQos,
                          true) == MOSQ_ERR_SUCCESS) {
        LoopFor(kStatusWait, [this] { return statusAcknowledged_; });
    }
    // A DISCONNECT makes the broker drop the will, which is why "offline" was published explicitly
    // first.
    if (client_ != nullptr && mosquitto_disconnect(client_) == MOSQ_ERR_SUCCESS) {
        LoopFor(kStatusWait, [] { return false; });  // until the library closes the socket
    }
}

// Drops are gathered into gaps, so a full queue gives two notices instead of one per message. With
// a limit of 1000, a gap opens at the first drop and closes when connected with at most 500
// queued; if Dropped() went from 20 to 57, the second notice says 37. At the end, final closes an
// open gap whatever the queue's state.
void MqttPublisher::ReportDrops(bool final) {
    const std::uint64_t dropped = queue_.Dropped();
    if (dropped > reportedDropped_ && !dropGap_) {
        dropGap_ = true;
        Notify(MqttNotice::Kind::QueueFull,
               "queue full (" + std::to_string(queue_.Limit()) + " messages): dropping the oldest");
    }
    if (dropGap_ && (final || (connected_ && queue_.Size() <= queue_.Limit() / 2))) {
        Notify(MqttNotice::Kind::MessagesDropped, std::to_string(dropped - reportedDropped_) +
                                                      " messages dropped: the queue was full");
        reportedDropped_ = dropped;
        dropGap_ = false;
    }
}

void MqttPublisher::OnConnect(mosquitto* client, void* self, int code) {
    auto* publisher = static_cast<MqttPublisher*>(self);
    // Ending the session here would destroy the client while its own loop is running, so the code
    // is left for Run to find.
    if (code != 0) {
        publisher->connackCode_ = code;
        return;
    }
    publisher->connected_ = true;
    publisher->backoff_ = publisher->options_.reconnectFirst;
    // The log served the connection's failures; kept on it would format every packet.
    mosquitto_log_callback_set(client, nullptr);
    publisher->statusAcknowledged_ = false;
    mosquitto_publish(client, &publisher->statusMid_, publisher->statusTopic_.c_str(),
                      static_cast<int>(kOnline.size()), kOnline.data(), kStatusQos, true);
    if (publisher->everConnected_) {
        publisher->Notify(MqttNotice::Kind::BrokerBack,
                          "broker back (" + publisher->options_.endpoint.HostPort() + ")");
    }
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int) {
    // Copied first, before another call can change it. An error noted earlier in the session is
    // kept.
    const int error = errno;
    auto* publisher = static_cast<MqttPublisher*>(self);
    if (error != 0 && publisher->lastErrno_ == 0) {
        publisher->lastErrno_ = error;
    }
}

void MqttPublisher::OnPublish(mosquitto*, void* self, int mid) {
    auto* publisher = static_cast<MqttPublisher*>(self);
    // Status messages are not in queue_, so their acknowledgement is recognised by its id and kept
    // away from the queue.
    if (mid == publisher->statusMid_) {
        publisher->statusAcknowledged_ = true;
        publisher->statusMid_ = -1;
        if (!publisher->everConnected_) {
            // Start returns once "online" is at the broker.
            publisher->everConnected_ = true;
            {
                std::lock_guard<std::mutex> lock(publisher->controlMutex_);
                publisher->startState_ = StartState::Connected;
                publisher->startResult_ = {
                    MqttFailure::None,
                    "connected to the broker at " + publisher->options_.endpoint.HostPort()};
            }
            publisher->controlChanged_.notify_all();
        }
        return;
    }
    if (publisher->handingOver_) {
        publisher->earlyAcknowledged_.push_back(mid);
    } else {
        publisher->queue_.Acknowledge(mid);
    }
}

void MqttPublisher::OnLog(mosquitto*, void* self, int level, const char* text) {
    auto* publisher = static_cast<MqttPublisher*>(self);
    if ((level & MOSQ_LOG_ERR) == 0 || !publisher->tlsDetail_.empty() ||
        !publisher->options_.endpoint.tls || text == nullptr) {
        return;
    }
    const std::string_view line(text);
    if (line.find("host name verification failed") != std::string_view::npos) {
        publisher->tlsDetail_ = "the broker's certificate is not for this host name";
    } else if (line.rfind("OpenSSL Error", 0) == 0) {
        // "OpenSSL Error: x:y:certificate verify failed" gives "certificate verify failed".
        // Without a colon rfind returns npos, and npos + 1 is 0, so the whole line is kept.
        const std::size_t colon = line.rfind(':');
        publisher->tlsDetail_ = std::string(line.substr(colon + 1));
    }
}

}  // namespace velmora
