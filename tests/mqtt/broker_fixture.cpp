/*
 * Gives the MQTT tests a real mosquitto broker on a loopback port, a subscriber that collects
 * messages, a listener that never answers, and certificates made with openssl. A Broker writes its
 * configuration when constructed; Start runs the program and waits for its port, and Stop ends it
 * but keeps port and folder, so the same broker can be started again. A Subscriber's callbacks run
 * on the library's network thread once Connect has started it, and share the message list and the
 * subscription count with the test under a mutex.
 */
#include "broker_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX leaves this declaration to the program. Spawn passes it on so that children get the test's
// environment.
extern char** environ;

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// The sbin folder is often not in an ordinary user's PATH, so full paths are tried first. The bare
// name at the end leaves the search to posix_spawnp.
std::string BrokerProgram() {
    for (const char* candidate : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
        if (access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return "mosquitto";
}

bool PortTakesConnections(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

std::string UserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : "root";
}

// Starts a program without waiting for it and returns its process id, or -1. The caller has to
// reap the child with waitpid.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Output is appended, so a restarted broker continues its log. Standard error is then
    // duplicated from the file just opened, so this action has to come before the next one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The pointers borrow the strings in argv, which outlive the spawn call; the cast only
        // meets its older signature.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

}  // namespace

// Binding to port 0 lets the kernel choose a free port, and getsockname tells which. The socket is
// closed again so that the broker can bind the port itself.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    close(fd);
    return ntohs(address.sin_port);
}

// The port is chosen once per object, so clients can reconnect to the same one after a restart.
Broker::Broker(std::string extraConfig, bool persistence) : port_(FreeLoopbackPort()) {
    std::string config = "listener " + std::to_string(port_) + " 127.0.0.1\n";
    // Started as root the broker would change to the user "mosquitto", who cannot read
    // the test's folder.
    config += "user " + UserName() + "\n";
    // A subscriber away during an outage must not lose what queued up for it.
    config += "max_queued_messages 0\n";
    if (persistence) {
        config += "persistence true\npersistence_location " + folder_.path() + "/\n";
    }
    // The default is added only when the caller's text does not mention the option, so a test for
    // passwords can set it to false.
    if (extraConfig.find("allow_anonymous") == std::string::npos) {
        config += "allow_anonymous true\n";
    }
    config += extraConfig;
    WriteFile(folder_ / "broker.conf", config);
}

Broker::~Broker() {
    Stop();
}

bool Broker::Start(std::string* why) {
    // Starting a running broker changes nothing and succeeds.
    if (pid_ > 0) {
        return true;
    }
    pid_ = Spawn({BrokerProgram(), "-c", folder_ / "broker.conf"}, folder_ / "broker.log");
    if (pid_ < 0) {
        *why = "cannot start mosquitto (scripts/setup.sh installs it): " +
               std::string(std::strerror(errno));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the call returns 0 while the broker runs and its id once it has ended, for
        // example over a bad configuration. That also reaps it, so the id is dropped at once: Stop
        // must not signal a number the system may have given to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *why = "mosquitto ended at start:\n" + Log();
            return false;
        }
        if (PortTakesConnections(port_)) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    *why = "mosquitto does not take connections after 10 s:\n" + Log();
    // The process id is kept here, so the destructor still ends a broker that is only slow.
    return false;
}

void Broker::Stop() {
    if (pid_ <= 0) {
        return;
    }
    // SIGTERM lets mosquitto shut down in order and save its persistent data. Waiting for its end
    // means that a following Start finds the data written and the port released.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string Broker::Url(const std::string& prefix) const {
    return "mqtt://127.0.0.1:" + std::to_string(port_) + "/" + prefix;
}

std::string Broker::Log() const {
    return ReadFile(folder_ / "broker.log");
}

Subscriber::Subscriber(int port, std::string filter, bool cleanSession, std::string clientId)
    : port_(port), filter_(std::move(filter)) {
    mosquitto_lib_init();
    // The library hands this pointer back to each callback, so the object must stay at its address
    // while the client lives.
    client_ = mosquitto_new(clientId.c_str(), cleanSession, this);
    mosquitto_connect_callback_set(client_, &Subscriber::OnConnect);
    mosquitto_subscribe_callback_set(client_, &Subscriber::OnSubscribe);
    mosquitto_message_callback_set(client_, &Subscriber::OnMessage);
    // A fixed delay of one second, without growth, keeps the wait after a broker restart short.
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
}

Subscriber::~Subscriber() {
    if (started_) {
        // The order matters: without force, stopping the loop waits for the network thread, which
        // ends only after a disconnect. The client may be destroyed only when no thread uses it
        // any more.
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
    }
    mosquitto_destroy(client_);
}

bool Subscriber::Connect(std::string* why) {
    const int code = mosquitto_connect(client_, "127.0.0.1", port_, 30);
    if (code != MOSQ_ERR_SUCCESS) {
        *why = std::string("subscriber cannot connect: ") + mosquitto_strerror(code);
        return false;
    }
    // The network thread has to run before the wait below, since it receives the broker's answers
    // and calls the callbacks. Returning only after the SUBACK means that a message published
    // afterwards is not missed for want of a subscription.
    mosquitto_loop_start(client_);
    started_ = true;
    if (!WaitUntil(
            [this] {
                std::lock_guard<std::mutex> lock(mutex_);
                return subscriptions_ > 0;
            },
            10s)) {
        *why = "the subscriber got no SUBACK";
        return false;
    }
    return true;
}

void Subscriber::OnConnect(mosquitto* client, void* self, int code) {
    auto* subscriber = static_cast<Subscriber*>(self);
    if (code == 0) {
        // Subscribing here and not in Connect renews the subscription after each reconnect. A
        // refused connection subscribes to nothing, so Connect then runs into its timeout.
        mosquitto_subscribe(client, nullptr, subscriber->filter_.c_str(), 1);
    }
}

void Subscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* subscriber = static_cast<Subscriber*>(self);
    std::lock_guard<std::mutex> lock(subscriber->mutex_);
    ++subscriber->subscriptions_;
}

void Subscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* subscriber = static_cast<Subscriber*>(self);
    // The library frees the message after the callback, so topic and payload are copied. The
    // payload is taken by its length because it has no closing zero and may contain zero bytes.
    // The copy is made before locking to keep the lock short.
    Received received{message->topic,
                      std::string(static_cast<const char*>(message->payload),
                                  static_cast<std::size_t>(message->payloadlen)),
                      message->retain};
    std::lock_guard<std::mutex> lock(subscriber->mutex_);
    subscriber->messages_.push_back(std::move(received));
}

// Returns a copy, so the test can walk through it while the network thread appends further
// messages.
std::vector<Received> Subscriber::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::size_t Subscriber::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

SilentListener::SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The kernel completes connections into the backlog; nobody ever reads them.
    listen(fd_, 16);
    port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    close(fd_);
}

// Runs a program to its end and succeeds only on a normal exit with code 0; death by a signal
// counts as failure. The output holds both streams and is left untouched when the program cannot
// be started.
bool RunCommand(const std::vector<std::string>& argv, std::string* output) {
    TempFolder folder;
    const std::string log = folder / "output";
    const pid_t pid = Spawn(argv, log);
    if (pid < 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = ReadFile(log);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes a self-signed CA, then a server key with a request, then the server certificate signed by
// that CA. For the name "a" the results include a-ca.crt, a-server.crt and a-server.key. A failed
// step stops the chain, so the reported output is that of the failing command.
bool MakeCertificates(const std::string& folder, const std::string& name,
                      const std::string& subjectAltName, std::string* why) {
    const std::string base = folder + "/" + name;
    // The keys get no passphrase, because nobody could type one: Spawn connects standard input to
    // /dev/null.
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes"};
    auto with = [&](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The alternative name goes into a file for the signing step, since openssl does not take
    // extensions over from a request by default.
    WriteFile(base + "-ext.cnf", "subjectAltName=" + subjectAltName + "\n");
    std::string output;
    const bool ok =
        RunCommand(with(with({"openssl", "req", "-x509"}, ec),
                        {"-keyout", base + "-ca.key", "-out", base + "-ca.crt", "-days", "2",
                         "-subj", "/CN=" + name + " test CA"}),
                   &output) &&
        RunCommand(with(with({"openssl", "req"}, ec),
                        {"-keyout", base + "-server.key", "-out", base + "-server.csr", "-subj",
                         "/CN=" + name + " server"}),
                   &output) &&
        RunCommand({"openssl", "x509", "-req", "-in", base + "-server.csr", "-CA", base + "-ca.crt",
                    "-CAkey", base + "-ca.key", "-CAcreateserial", "-out", base + "-server.crt",
                    "-days", "2", "-extfile", base + "-ext.cnf"},
                   &output);
    if (!ok) {
        *why = "openssl failed (scripts/setup.sh installs it):\n" + output;
    }
    return ok;
}

}  // namespace velmora::test
