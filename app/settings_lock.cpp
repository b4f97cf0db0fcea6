/*
 * Takes the lock in the constructor and drops it in the destructor, so it is held for the object's
 * lifetime at most. Failing to get it throws nothing: held_ just stays false.
 */
#include "settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <thread>

namespace velmora {

QString SettingsLock::LockPath(const QString& settingsPath) {
    return settingsPath + QStringLiteral(".lock");
}

SettingsLock::SettingsLock(const QString& settingsPath, std::chrono::milliseconds wait) {
    const QByteArray name = QFile::encodeName(LockPath(settingsPath));
    // Non-blocking: whatever sits at the path (a FIFO) must not hold us up.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return;
    }
    struct stat info {};
    // The descriptor stays open with held_ false; the destructor closes it.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // flock() has no time limit of its own, so a non-blocking try is repeated about every 2 ms
        // until the deadline. One try is made even when wait is zero.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            qWarning("velmora: %s stays locked; the settings are written without the lock",
                     name.constData());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // drops the lock
    }
}

}  // namespace velmora
