// Why a port cannot be opened, said so that a user can act: permission (the dialout
// group) and a port another program holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "sim_process.h"

namespace velmora::simtest {
namespace {

// Both tests run `read` on a simulated port it cannot open, and expect exit code 4 with the reason
// on standard error. One drops root through setpriv, the other lets a `record` process hold the
// port first. The simulator has to stay alive throughout, since its link is the port being opened.
TEST(PortAccessTest, PermissionDeniedNamesTheDialoutGroup) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to run the command as another user";
    }
    // A trial run with --help separates a build tree or setpriv that user 65534 cannot use from a
    // refused port; without it, either would show up as a wrong exit code below. --clear-groups
    // matters because inherited supplementary groups could still grant access.
    const RunResult help = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                       "--clear-groups", VELMORA_CLI, "--help"},
                                      milliseconds{10000});
    if (help.exitCode != 0) {
        GTEST_SKIP() << "the user nobody cannot run " << VELMORA_CLI << " from this tree";
    }
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300"});
    ASSERT_TRUE(sim.started());
    // The pseudo-terminal belongs to root, mode 600: the user nobody may not open it.
    const RunResult read = RunProgram(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", VELMORA_CLI,
         "read", "--port", sim.link(), "--protocol", "Modbus03", "--model", "VT5300"},
        milliseconds{10000});
    EXPECT_EQ(read.exitCode, 4) << read.err;
    EXPECT_NE(read.err.find("cannot open " + sim.link() + ": permission denied"), std::string::npos)
        << read.err;
    EXPECT_NE(read.err.find("group \"dialout\""), std::string::npos) << read.err;
}

TEST(PortAccessTest, APortHeldByAnotherProgramIsSaidSo) {
    SimProcess sim({"--protocol", "Modbus03", "--model", "VT5300"});
    ASSERT_TRUE(sim.started());
    TempDir out;
    ProgramProcess record({VELMORA_CLI, "record", "--port", sim.link(), "--protocol", "Modbus03",
                           "--model", "VT5300", "--out", out.File("data"), "--duration", "20"});
    // An "rx " line shows that the simulator has received something, so `record` already has the
    // port open; starting `read` sooner could let it win the port.
    ASSERT_TRUE(sim.WaitForLine([](const std::string& line) { return StartsWith(line, "rx "); },
                                milliseconds{10000}));
    const RunResult read = RunProgram(
        {VELMORA_CLI, "read", "--port", sim.link(), "--protocol", "Modbus03", "--model", "VT5300"},
        milliseconds{10000});
    EXPECT_EQ(read.exitCode, 4) << read.err;
    EXPECT_NE(read.err.find("cannot open " + sim.link() + ": in use by another program"),
              std::string::npos)
        << read.err;
    // Ends the recording before its 20 seconds are up; exit code 0 also shows that the refused
    // `read` did not make it fail.
    record.Signal(SIGTERM);
    EXPECT_EQ(record.WaitForExit(milliseconds{10000}), 0) << record.Err();
}

}  // namespace
}  // namespace velmora::simtest
