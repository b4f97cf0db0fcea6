#pragma once

#include <QString>

namespace velmora {

// Why an open port stopped working.
enum class PortLossKind { Gone, HungUp, ReadFailed, WriteFailed, Failed };

struct PortLoss {
    PortLossKind kind = PortLossKind::Failed;
    int systemError = 0;  // errno of the check that found it; 0 when it gave none
};

// Looks at a port right after Qt reported a read, write or resource error on it: does its
// device path still exist, and what does the descriptor `fd` give now. Qt's own error text
// is not used: after a read that found the end of the line it holds the errno of some
// earlier call ("File exists", "Resource temporarily unavailable"). A byte waiting on the
// line is consumed; the port is about to be closed anyway.
PortLoss ProbeLostPort(const QString& devicePath, int fd, bool afterWriteError);

// What happened, in the tool's own words; the system's reason only when the check itself
// got one, for example "reading from the device failed: Input/output error".
QString PortLossText(const PortLoss& loss);

}  // namespace velmora
