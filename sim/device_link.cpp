/*
 * Publishes a device under a symbolic link and later removes that link, but only while it still
 * holds the target it was created with.
 */
#include "device_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velmora::sim {

bool DeviceLink::Create(const std::string& target, const std::string& path, std::string& error) {
    struct stat status {};
    // lstat examines the link itself, so one whose target has vanished still counts as a link and
    // can be replaced.
    if (lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
        error = path + " exists and is not a symbolic link";
        return false;
    }
    // Made under a temporary name and renamed over the path, so a stale link is
    // replaced in one step.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    // A leftover of this name would make symlink fail.
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        error = "symlink " + path + ": " + std::strerror(errno);
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "rename to " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    target_ = target;
    path_ = path;
    return true;
}

void DeviceLink::Remove() {
    if (path_.empty()) {
        return;
    }
    // readlink cuts long targets short without an error; the spare room lets a longer target show
    // up as a different length.
    std::vector<char> buffer(target_.size() + 2);
    const ssize_t length = readlink(path_.c_str(), buffer.data(), buffer.size());
    if (length >= 0 && static_cast<size_t>(length) == target_.size() &&
        target_.compare(0, target_.size(), buffer.data(), length) == 0) {
        unlink(path_.c_str());
    }
    path_.clear();
}

}  // namespace velmora::sim
