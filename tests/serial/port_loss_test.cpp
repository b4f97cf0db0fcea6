// What the unplug message says: the tool's own words, and the system's reason only when
// the check of the lost port got one itself.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>

#include "serial/port_loss.h"

namespace velmora {
namespace {

TEST(PortLossTest, DevicePathGoneIsSaidSo) {
    QTemporaryDir dir;
    const PortLoss loss = ProbeLostPort(dir.filePath("unplugged"), -1, false);
    EXPECT_EQ(loss.kind, PortLossKind::Gone);
    EXPECT_EQ(PortLossText(loss), "the device has disappeared");
}

// The sensor's end of a pseudo-terminal closes while our end is open.
TEST(PortLossTest, ClosedPseudoTerminalHungUp) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int port = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    ::close(master);
    errno = EAGAIN;  // left over from some earlier call
    const PortLoss loss = ProbeLostPort(QString(), port, false);
    ::close(port);
    EXPECT_EQ(loss.kind, PortLossKind::HungUp);
    EXPECT_EQ(PortLossText(loss), "the device hung up");
}

// A read that fails now: its reason belongs to this loss and is said.
TEST(PortLossTest, FailingReadGivesItsOwnReason) {
    QTemporaryDir dir;
    const int notADevice = ::open(dir.path().toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(notADevice, 0);
    const PortLoss loss = ProbeLostPort(QString(), notADevice, false);
    ::close(notADevice);
    EXPECT_EQ(loss.kind, PortLossKind::ReadFailed);
    EXPECT_EQ(loss.systemError, EISDIR);
    EXPECT_EQ(PortLossText(loss), "reading from the device failed: Is a directory");
}

struct PipeCase {
    const char* name;
    bool writerClosed;
    bool afterWriteError;
    PortLossKind kind;
    const char* text;
};

void PrintTo(const PipeCase& c, std::ostream* out) {
    *out << c.name;
}

class PortLossPipeTest : public ::testing::TestWithParam<PipeCase> {};

// An end of line without an error, and a device that looks well: nothing of the system's
// goes into the text, whatever errno an earlier call left behind.
TEST_P(PortLossPipeTest, NoSystemReasonWithoutAFailedCall) {
    const PipeCase& c = GetParam();
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    if (c.writerClosed) {
        ::close(ends[1]);
    }
    errno = EEXIST;  // left over from some earlier call
    const PortLoss loss = ProbeLostPort(QString(), ends[0], c.afterWriteError);
    ::close(ends[0]);
    if (!c.writerClosed) {
        ::close(ends[1]);
    }
    EXPECT_EQ(loss.kind, c.kind);
    EXPECT_EQ(loss.systemError, 0);
    EXPECT_EQ(PortLossText(loss), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortLossPipeTest,
    ::testing::Values(PipeCase{"HungUp", true, false, PortLossKind::HungUp, "the device hung up"},
                      PipeCase{"QuietAfterReadError", false, false, PortLossKind::Failed,
                               "the device stopped working"},
                      PipeCase{"QuietAfterWriteError", false, true, PortLossKind::WriteFailed,
                               "writing to the device failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
