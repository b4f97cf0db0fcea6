/*
 * Collects event lines in memory and writes them to standard output or a file when flushed, at the
 * latest on destruction.
 */
#include "event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::sim {

std::string HexBytes(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

EventLog::~EventLog() {
    Flush();
    if (ownsFd_) {
        close(fd_);
    }
}

bool EventLog::Open(const std::string& path, std::string& error) {
    if (path.empty()) {
        return true;
    }
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        // Falls back to standard output; ownsFd_ stays false, so the destructor leaves that
        // descriptor open.
        fd_ = 1;
        return false;
    }
    ownsFd_ = true;
    return true;
}

void EventLog::Line(std::string_view text) {
    pending_.append(text);
    pending_ += '\n';
}

void EventLog::Frame(std::string_view event, const Bytes& bytes) {
    pending_.append(event);
    pending_ += ' ';
    pending_ += HexBytes(bytes);
    pending_ += '\n';
}

void EventLog::Flush() {
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t written = write(fd_, pending_.data() + done, pending_.size() - done);
        // A signal interrupted the write before any byte went out, so the same range is tried
        // again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;  // a closed or full log must not stop the sensor
        }
        // A write may take only part of the text; the next round continues after it.
        done += static_cast<size_t>(written);
    }
    // Text left over after a failed write is dropped too, so a dead log cannot make the buffer
    // grow.
    pending_.clear();
}

}  // namespace velmora::sim
