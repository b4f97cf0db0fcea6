/*
 * Carries SIGINT and SIGTERM into the event loop: the handler sends the number as one byte through
 * a socket pair, and the notifier's slot emits it. The pair outlives its watcher and serves the
 * next one, while the destructor puts the default actions back.
 */
#include "unix_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

namespace velmora {
namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnUnixSignal(int number) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0) {
        // On failure no handler is installed, so both signals keep their present action.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
            return;
        }
        ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UnixSignalWatcher::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void UnixSignalWatcher::OnReadable() {
    char byte = 0;
    // Takes one byte per activation; the notifier fires again while more are waiting.
    if (::read(g_pipe[0], &byte, 1) == 1) {
        emit signalled(static_cast<unsigned char>(byte));
    }
}

}  // namespace velmora
