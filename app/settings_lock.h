#pragma once

#include <QString>
#include <chrono>

namespace velmora {

// An exclusive lock on "<settings file>.lock" for one read-modify-write of the settings
// file, so that two programs writing at once (two windows, a window and a script) keep
// each other's keys. It is an flock(): the system drops it when its holder ends in any
// way, so a lock is never left stale, and the lock file's content means nothing. The lock
// file stays beside the settings file.
//
// The wait is bounded: a holder that hangs must not hang the start-up of another program.
// Past the wait, or when the lock file cannot be made (a read-only folder), held() is
// false and the caller goes on without the lock.
class SettingsLock {
  public:
    static constexpr std::chrono::milliseconds kWait{2000};

    explicit SettingsLock(const QString& settingsPath, std::chrono::milliseconds wait = kWait);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return held_; }
    // The lock file of a settings file.
    static QString LockPath(const QString& settingsPath);

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace velmora
