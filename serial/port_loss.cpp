/*
 * Turns a failed port into a cause, and the cause into a translatable sentence. ProbeLostPort
 * tests the path first and then the descriptor, and falls back on the caller's knowledge of
 * whether a write had failed; PortLossText words the result.
 */
#include "port_loss.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <system_error>

namespace velmora {

PortLoss ProbeLostPort(const QString& devicePath, int fd, bool afterWriteError) {
    // An empty path skips this check and a negative fd skips the next, so an empty path with fd -1
    // after a write error gives WriteFailed.
    if (!devicePath.isEmpty() && !QFileInfo::exists(devicePath)) {
        return {PortLossKind::Gone, 0};
    }
    if (fd >= 0) {
        pollfd watch{fd, POLLIN, 0};
        // Read only when the read cannot block: data, a hang-up or an error is waiting.
        if (::poll(&watch, 1, 0) == 1 && watch.revents != 0) {
            char byte;
            errno = 0;
            const ssize_t count = ::read(fd, &byte, 1);
            // Zero bytes although poll reported an event is taken as a hang-up, not as an idle
            // line.
            if (count == 0) {
                return {PortLossKind::HungUp, 0};
            }
            // These errno values mean only that nothing could be read just now, so they lead to
            // the general result below instead of a read failure.
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return {PortLossKind::ReadFailed, errno};
            }
        }
    }
    return {afterWriteError ? PortLossKind::WriteFailed : PortLossKind::Failed, 0};
}

QString PortLossText(const PortLoss& loss) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("Velmora", text); };
    switch (loss.kind) {
        case PortLossKind::Gone:
            return tr("the device has disappeared");
        case PortLossKind::HungUp:
            return tr("the device hung up");
        case PortLossKind::ReadFailed:
            if (loss.systemError != 0) {
                return tr("reading from the device failed: %1")
                    .arg(QString::fromStdString(std::generic_category().message(loss.systemError)));
            }
            return tr("reading from the device failed");
        case PortLossKind::WriteFailed:
            return tr("writing to the device failed");
        case PortLossKind::Failed:
            break;
    }
    return tr("the device stopped working");
}

}  // namespace velmora
