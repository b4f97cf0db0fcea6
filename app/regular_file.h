#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

enum class RegularFileRead {
    Ok,
    Missing,
    NotRegular,  // a FIFO, a device, a socket or a folder: never opened for reading
    TooLarge,
    Failed,  // exists but cannot be read (permissions, an I/O error)
};

// Reads a small file that has to be a regular file (a settings file, a skin). A FIFO at
// the path would block an ordinary open() until a writer comes, and opening a device can
// have effects of its own, so the type is checked before and after a non-blocking open.
// `bytes` gets at most maxSize bytes and is only filled when the result is Ok.
[[nodiscard]] RegularFileRead ReadRegularFile(const QString& path, qint64 maxSize,
                                              QByteArray* bytes);

}  // namespace velmora
