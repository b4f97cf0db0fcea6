/*
 * Gets the broker's user name and password from a private file or from two environment variables,
 * with one function for each source. The file is opened once, and its type, mode and content are
 * all taken from that one descriptor before the text is split into lines. Both functions report a
 * fault as false with a message in `error`, and write `credentials` only on success.
 */
#include "mqtt_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {
namespace {

// A credentials file is a line or two; anything larger is not one.
constexpr std::size_t kMaxFileSize = 64 * 1024;

// The mask drops the file type bits, so 0100644 reads "0644", the form chmod takes.
std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Appends to `content` and leaves the cause of a failure in errno, which the caller turns into
// text; a file past the limit sets EFBIG to fit that path.
bool ReadWhole(int fd, std::string& content) {
    char buffer[4096];
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > kMaxFileSize) {
            errno = EFBIG;
            return false;
        }
    }
}

bool HasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

}  // namespace

bool ReadCredentialsFile(const std::string& path, MqttCredentials& credentials,
                         std::string& error) {
    const std::string name = "the credentials file " + path;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type check below then refuses both.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    std::string content;
    bool ok = fstat(fd, &status) == 0;
    if (!ok) {
        error = "cannot read " + name + ": " + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        error = name + " is not a regular file";
        ok = false;
    } else if ((status.st_mode & (S_IROTH | S_IWOTH | S_IXOTH)) != 0) {
        error = name + " can be read or changed by other users (mode " + ModeText(status.st_mode) +
                "); make it private with: chmod 600 " + path;
        ok = false;
    } else if (!ReadWhole(fd, content)) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        ok = false;
    }
    // Closed only after the messages are made, since close may change errno.
    close(fd);
    if (!ok) {
        return false;
    }

    std::string line;
    bool found = false;
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string current = content.substr(begin, end - begin);
        begin = end + 1;
        if (!current.empty() && current.back() == '\r') {
            current.pop_back();
        }
        if (current.empty() || current.front() == '#') {
            continue;
        }
        // A second entry is refused rather than ignored, so it is never left to chance which one
        // is used.
        if (found) {
            error = name + " holds more than one USER:PASSWORD line";
            return false;
        }
        line = std::move(current);
        found = true;
    }
    if (!found) {
        error = name + " holds no USER:PASSWORD line";
        return false;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        error = name + ": the line must be USER:PASSWORD, with a user name before the ':'";
        return false;
    }
    // Only the first ':' separates: "user:a:b" gives the password "a:b", and "user:" an empty one.
    MqttCredentials read{line.substr(0, colon), line.substr(colon + 1)};
    // A C string made from such a value would end at the NUL and silently shorten it.
    if (HasNul(read.user) || HasNul(read.password)) {
        error = name + " holds a NUL byte";
        return false;
    }
    credentials = std::move(read);
    return true;
}

// A variable set to "" counts as not set. A user name without a password is accepted.
bool CredentialsFromEnvironment(const EnvironmentLookup& lookup, MqttCredentials& credentials,
                                std::string& error) {
    const char* user = lookup(kUserVariable);
    const char* password = lookup(kPasswordVariable);
    const bool hasUser = user != nullptr && *user != '\0';
    const bool hasPassword = password != nullptr && *password != '\0';
    if (hasPassword && !hasUser) {
        error = std::string(kPasswordVariable) + " is set but " + kUserVariable + " is not";
        return false;
    }
    credentials = MqttCredentials{hasUser ? user : "", hasPassword ? password : ""};
    return true;
}

}  // namespace velmora
