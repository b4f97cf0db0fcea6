#include "block_line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return error == 0 ? std::string("the system gave no reason")
                      : std::generic_category().message(error);
}

// Why `path` cannot be read as a file; empty when it can be opened.
std::string NotAFileReason(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        return ec.message();
    }
    if (status.type() == fs::file_type::directory) {
        return "is a folder, not a file";
    }
    if (status.type() != fs::file_type::regular) {
        // A pipe or a device would block or never end.
        return "is not a regular file";
    }
    return {};
}

}  // namespace

BlockLineReader::BlockLineReader(std::size_t longestLine, std::size_t blockSize)
    : blockSize_(blockSize), longestLine_(std::min(longestLine, blockSize)) {}

BlockLineReader::~BlockLineReader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool BlockLineReader::Open(const std::string& path, std::string& reason) {
    reason = NotAFileReason(path);
    if (!reason.empty()) {
        return false;
    }
    errno = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        reason = ErrnoText(errno);
        return false;
    }
    std::error_code ec;
    fileSize_ = fs::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    limit_ = fileSize_;
    // Blocks go straight into our buffer, not through the stream's own.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reset(new char[blockSize_ + longestLine_]);
    if (!Refill() && !readError_.empty()) {
        reason = readError_;
        return false;
    }
    firstBlock_ = std::string_view(buffer_.get(), end_);
    return true;
}

bool BlockLineReader::Refill() {
    if (offset_ >= limit_) {
        return false;
    }
    if (offset_ > 0 && beforeBlock_ && !beforeBlock_()) {
        stopped_ = true;
        return false;
    }
    // Only the start of an unfinished line (shorter than longestLine_) is kept.
    std::memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
    end_ -= next_;
    next_ = 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, limit_ - offset_));
    errno = 0;
    const std::size_t got = std::fread(buffer_.get() + end_, 1, wanted, file_);
    if (got < wanted && std::ferror(file_)) {
        readError_ = ErrnoText(errno);
    }
    end_ += got;
    offset_ += got;
    if (got < wanted) {
        limit_ = offset_;  // the file was cut while we read it
    }
    return got > 0;
}

bool BlockLineReader::Next(std::string_view& line, bool& overlong) {
    for (;;) {
        const char* const start = buffer_.get() + next_;
        const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - next_));
        if (feed != nullptr) {
            const auto length = static_cast<std::size_t>(feed - start);
            overlong = skipping_ || length > longestLine_;
            line = overlong ? std::string_view() : std::string_view(start, length);
            next_ += length + 1;
            skipping_ = false;
            ++lines_;
            lineEndOffset_ = offset_ - (end_ - next_);
            return true;
        }
        if (end_ - next_ > longestLine_) {
            skipping_ = true;  // forget the line's start; only its end is looked for
            next_ = end_;
        }
        if (!Refill()) {
            return false;
        }
    }
}

}  // namespace velmora
