#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "../record/record_test_support.h"

struct mosquitto;
struct mosquitto_message;

namespace velmora::test {

// A free TCP port on the loopback interface (bound, read and released).
int FreeLoopbackPort();

// A mosquitto broker of our own on 127.0.0.1, configured by a file in a temporary folder
// and started with `mosquitto -c`. Persistence (for a restart that keeps sessions) is on
// when asked; `extraConfig` adds lines (a password file, TLS files).
class Broker {
  public:
    explicit Broker(std::string extraConfig = "", bool persistence = false);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Starts the broker and waits until it takes connections; on a failure says why.
    bool Start(std::string* why);
    // Ends it with SIGTERM (it saves its persistence file) and waits for it.
    void Stop();

    int Port() const { return port_; }
    const TempFolder& Folder() const { return folder_; }
    std::string Url(const std::string& prefix = "test") const;
    std::string Log() const;

  private:
    TempFolder folder_;
    int port_;
    pid_t pid_ = -1;
};

// A message as a subscriber received it.
struct Received {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// A subscriber with libmosquitto and its own thread, QoS 1. With a persistent session
// (cleanSession false) it reconnects by itself after the broker comes back and receives
// what the broker kept for it.
class Subscriber {
  public:
    Subscriber(int port, std::string filter, bool cleanSession = true,
               std::string clientId = "velmora-test-sub");
    ~Subscriber();
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    // Connects, subscribes and waits for the broker's SUBACK.
    bool Connect(std::string* why);
    std::vector<Received> Messages() const;
    std::size_t Count() const;

  private:
    static void OnConnect(mosquitto* client, void* self, int code);
    static void OnSubscribe(mosquitto* client, void* self, int mid, int count, const int* qos);
    static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message);

    int port_;
    std::string filter_;
    mosquitto* client_ = nullptr;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::vector<Received> messages_;  // under mutex_
    int subscriptions_ = 0;           // under mutex_
};

// A TCP listener on 127.0.0.1 that takes connections and never says a word.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs a command (no shell) and waits; true when it exits with 0.
bool RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// A certificate authority and a server certificate it signed, made with openssl in
// `folder`: "<name>-ca.crt", "<name>-server.crt", "<name>-server.key". The server
// certificate names `subjectAltName` (e.g. "DNS:localhost,IP:127.0.0.1").
bool MakeCertificates(const std::string& folder, const std::string& name,
                      const std::string& subjectAltName, std::string* why);

}  // namespace velmora::test
