/*
 * Reads a whole file through POSIX calls and reports the outcome as one enum value. The path is
 * examined first, then the opened descriptor, and the reading loop goes on only while the result
 * is still Ok. Once the open has succeeded, success and failure alike pass through the one close()
 * near the end.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace velmora {

RegularFileRead ReadRegularFile(const QString& path, qint64 maxSize, QByteArray* bytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    // stat() follows symbolic links, so a link to a regular file is accepted.
    if (::stat(name.constData(), &before) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Missing
                                                   : RegularFileRead::Failed;
    }
    if (!S_ISREG(before.st_mode)) {
        return RegularFileRead::NotRegular;
    }
    // Non-blocking in case the file was replaced by a FIFO since the look above.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? RegularFileRead::Missing : RegularFileRead::Failed;
    }
    struct stat opened {};
    RegularFileRead result = RegularFileRead::Ok;
    // fstat() looks at the file actually opened, whatever the path names by now.
    if (::fstat(fd, &opened) != 0) {
        result = RegularFileRead::Failed;
    } else if (!S_ISREG(opened.st_mode)) {
        result = RegularFileRead::NotRegular;
    } else if (opened.st_size > maxSize) {
        result = RegularFileRead::TooLarge;
    }
    QByteArray content;
    while (result == RegularFileRead::Ok) {
        // The file may still grow while it is read: one byte more than allowed tells.
        char buffer[16384];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            result = RegularFileRead::Failed;
        } else if (count == 0) {
            break;
        } else if (content.size() + count > maxSize) {
            // With maxSize 20000, a first read of 16384 bytes leaves room for 3616 more; one byte
            // beyond that gives TooLarge.
            result = RegularFileRead::TooLarge;
        } else {
            content.append(buffer, static_cast<qsizetype>(count));
        }
    }
    ::close(fd);
    // After a failure part of the way through, the caller's array keeps its old content.
    if (result == RegularFileRead::Ok) {
        *bytes = std::move(content);
    }
    return result;
}

}  // namespace velmora
