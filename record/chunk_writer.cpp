#include "chunk_writer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return error == 0 ? std::string("the system gave no reason")
                      : std::generic_category().message(error);
}

ChunkOutcome Failed(ChunkStep step, const std::string& path, const std::string& what, int error) {
    return {step, {path, what + ErrnoText(error)}, error};
}

// Writes both parts with one writev(); only what a short write leaves over is written by
// a further call. Returns 0 or the error number.
int WriteAll(int fd, std::string_view prefix, std::string_view chunk) {
    iovec parts[2] = {{const_cast<char*>(prefix.data()), prefix.size()},
                      {const_cast<char*>(chunk.data()), chunk.size()}};
    iovec* next = parts;
    int count = 2;
    while (count > 0) {
        if (next->iov_len == 0) {
            ++next;
            --count;
            continue;
        }
        const ssize_t written = ::writev(fd, next, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        auto left = static_cast<size_t>(written);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return 0;
}

// Takes back a chunk that did not go in whole: the file is cut back to its length before
// it, or removed when the chunk created it. A device or a pipe has nothing to cut back.
void Undo(const std::string& path, ChunkFile mode, bool regular, off_t sizeBefore,
          ChunkOutcome& outcome) {
    std::error_code ec;
    if (mode == ChunkFile::CreateNew) {
        fs::remove(path, ec);
    } else if (regular) {
        fs::resize_file(path, static_cast<std::uintmax_t>(sizeBefore), ec);
    }
    if (ec) {
        outcome.failure.reason += " (the file could not be cut back: " + ec.message() + ")";
    }
}

}  // namespace

ChunkOutcome AppendChunkToFile(const std::string& path, std::string_view prefix,
                               std::string_view chunk, ChunkFile mode) {
    const int flags =
        mode == ChunkFile::CreateNew ? O_WRONLY | O_APPEND | O_CREAT | O_EXCL : O_WRONLY | O_APPEND;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Failed(ChunkStep::Open, path, "cannot open the file: ", errno);
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const off_t sizeBefore = regular ? info.st_size : 0;
    // Writes wait for a device as they always did; only the open had to be non-blocking.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    ChunkOutcome outcome;
    if (const int error = WriteAll(fd, prefix, chunk); error != 0) {
        outcome = Failed(ChunkStep::Write, path, "cannot write the file: ", error);
        ::close(fd);
    } else if (::close(fd) != 0) {
        outcome = Failed(ChunkStep::Close, path, "cannot close the file: ", errno);
    }
    if (!outcome.ok()) {
        Undo(path, mode, regular, sizeBefore, outcome);
    }
    return outcome;
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::uintmax_t FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINTMAX_MAX;
    }
    return static_cast<std::uintmax_t>(limit.rlim_cur);
}

ChunkOutcome EnsureFolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) {
        return {};
    }
    fs::create_directories(folder, ec);
    if (ec) {
        return {ChunkStep::Open,
                {folder.string(), "cannot create the folder: " + ec.message()},
                ec.value()};
    }
    return {};
}

}  // namespace velmora
