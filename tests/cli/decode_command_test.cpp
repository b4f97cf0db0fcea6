#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "protocol/crc16.h"
#include "protocol/sensor_commands.h"
#include "protocol/traffic_text.h"

namespace velmora {
namespace {

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs velmora-cli with `input` on its standard input; standard output goes to `outPath`
// when given. `shellPrefix` runs before it in the same shell (ulimit).
Outcome RunCli(const std::string& arguments, const std::string& input,
               const std::string& outPath = {}, const std::string& shellPrefix = {}) {
    // CTest runs tests in parallel: every run gets files of its own.
    static int runs = 0;
    const std::string dir = testing::TempDir() + "velmora_cli_" + std::to_string(getpid()) + "_" +
                            std::to_string(++runs);
    const std::string in = dir + "_in.txt";
    const std::string out = outPath.empty() ? dir + "_out.txt" : outPath;
    const std::string err = dir + "_err.txt";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = shellPrefix + std::string(VELMORA_CLI) + " " + arguments + " <" +
                                in + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // A device given as the output (/dev/full) is not read back.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outPath.empty() ? slurp(out) : "",
            slurp(err)};
}

TEST(TrafficTextTest, OnlyReceivedRunsAreKept) {
    struct Case {
        const char* line;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"Rx: 01 03 0c \r", {0x01, 0x03, 0x0C}},
        {"Tx: 01 03 00 00 00 18 45 c0 \r", {}},
        {"Rx: 01 03 Tx: 01 03 00 00 00 18 45 c0 \r", {0x01, 0x03}},
        {"Tx: 68 04 01 18 1d Rx: 68 10 ", {0x68, 0x10}},
        {"68 0D 01 a", {0x68, 0x0D, 0x01, 0x0A}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto bytes = ReceivedBytesOfLine(c.line, nullptr);
        ASSERT_TRUE(bytes) << c.line;
        EXPECT_EQ(*bytes, c.bytes) << c.line;
    }
    std::string bad;
    EXPECT_FALSE(ReceivedBytesOfLine("Rx: 01 zz", &bad));
    EXPECT_EQ(bad, "zz");
    EXPECT_FALSE(ReceivedBytesOfLine("0103", &bad));
}

// A log as the window writes it: requests, a reply, a reply cut short by the timeout
// with the next request on the same line, and a reply with a bad CRC.
TEST(DecodeCommandTest, ReplaysATrafficLog) {
    const std::string log =
        "Tx: 01 03 00 00 00 18 45 c0 \r\n"
        "Rx: 01 03 0c 00 00 05 dc ff ff fa 24 00 00 00 00 6f f3 \r\n"
        "Tx: 01 03 00 00 00 18 45 c0 \r\n"
        "Rx: 01 03 0c 00 00 Tx: 01 03 00 00 00 18 45 c0 \r\n"
        // Line ends are not frame ends: these bytes complete the cut-short reply, whose
        // CRC then fails.
        "Rx: 00 00 00 00 00 00 00 00 00 00 00 00 \r\n"
        "Rx: 01 03 0c 00 00 05 dc ff ff fa 24 00 00 00 00 6f f3 \r\n";
    const Outcome g = RunCli("decode --protocol Modbus03 --model VT5300", log);
    EXPECT_EQ(g.exitCode, 0) << g.err;
    const std::string row =
        "1.500000,-1.500000,0.000000,0.000,0.000,0.000,0.000000,0.000000,0.000000,0.000000,"
        "0.000000,0.000000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000\n";
    EXPECT_EQ(g.out, row + row);
    EXPECT_EQ(g.err, "frames: 3, published: 2, miscount: 1\n");

    const Outcome ms2 = RunCli("decode --protocol=Modbus03 --model=VT5300 --unit m/s2 -", log);
    EXPECT_EQ(ms2.out.substr(0, 20), "14.715000,-14.715000");

    // Names in any case.
    const Outcome lower = RunCli("decode --protocol modbus03 --model vt5300", log);
    EXPECT_EQ(lower.exitCode, 0) << lower.err;
    EXPECT_EQ(lower.out, g.out);
}

TEST(DecodeCommandTest, BareHexOnStandardInputAndChecksumErrors) {
    const std::string tazu =
        "68 0d 01 04 00 12 34 10 98 76 00 00 00 76\n"
        "68 0d 01 04 00 12 34 10 98 76 00 00 00 77\n"
        "68 0D 02 04\n";
    const Outcome o = RunCli("decode --protocol Tazu_68 --model VT5100 --address 1", tazu);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, 30), "1.234000,-9.876000,0.000000,0.");
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
    EXPECT_EQ(o.err, "frames: 2, published: 1, miscount: 1\n");
}

// A "VT5100" reply of a standard device (8 data bytes for 4 registers) is too short for
// the byte positions: counted in the miscount like a checksum error, never decoded.
TEST(DecodeCommandTest, ShortBasicReplyCountsInTheMiscount) {
    const std::string replies =
        "01 03 08 10 20 30 40 50 60 70 80 84 58\n"
        "01 03 09 c8 6c 01 3c 6f 01 50 5f 01 4f 3a\n";
    const Outcome o = RunCli("decode --protocol Modbus03 --model VT5100", replies);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
    EXPECT_EQ(o.err, "frames: 2, published: 1, miscount: 1\n");
}

TEST(DecodeCommandTest, BadInputExitsWith2) {
    struct Case {
        const char* arguments;
        const char* input;
        const char* message;
    } cases[] = {
        {"decode --protocol Modbus03 --model VT5300", "Rx: 01 03\nRx: 01 xyz\n",
         "line 2: not hex: 'xyz'"},
        {"decode --protocol Modbus05 --model VT5300", "", "unknown protocol 'Modbus05'"},
        {"decode --protocol Modbus03 --model VT9999", "", "unknown model 'VT9999'"},
        {"decode --protocol Modbus03 --model VT5300 --address 300", "", "bad address '300'"},
        {"decode --protocol Modbus03 --model VT5300 --unit kg", "", "unknown unit 'kg'"},
        {"decode --protocol Modbus03 --model VT5300 --speed 3", "", "unknown option '--speed'"},
        {"decode", "", "--protocol and --model are required"},
        {"decode --model VT5300", "", "--protocol is required"},
        {"decode --protocol Modbus03", "", "--model is required"},
        {"decode --protocol Modbus03 --model VT5300 --address 255", "", "bad address '255'"},
        {"replay", "", "unknown command 'replay'"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCli(c.arguments, c.input);
        EXPECT_EQ(o.exitCode, 2) << c.arguments;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << ": " << o.err;
    }
}

// Failures to read the input or to write the output are never reported as done.
TEST(DecodeCommandTest, ReadAndWriteFailuresExitWith5) {
    const std::string frame = "68 0d 01 04 00 12 34 10 98 76 00 00 00 76\n";
    std::string many;
    for (int i = 0; i < 2000; ++i) {
        many += frame;
    }
    struct Case {
        const char* name;
        std::string arguments;
        std::string input;
        std::string outPath;
        const char* message;
        std::string shellPrefix;
    } cases[] = {
        {"directory as FILE", "decode --protocol Tazu_68 --model VT5100 " + testing::TempDir(), "",
         "", "cannot read '", ""},
        {"missing FILE", "decode --protocol Tazu_68 --model VT5100 /nonexistent/log", "", "",
         "cannot open '/nonexistent/log': No such file or directory", ""},
        // One line: the failure shows only at the final flush.
        {"full disk, one line", "decode --protocol Tazu_68 --model VT5100", frame, "/dev/full",
         "cannot write the output: No space left on device", ""},
        {"full disk, many lines", "decode --protocol Tazu_68 --model VT5100", many, "/dev/full",
         "cannot write the output: No space left on device", ""},
        // A file size limit fails the write instead of ending the program (SIGXFSZ).
        {"file size limit", "decode --protocol Tazu_68 --model VT5100", many, "",
         "cannot write the output: File too large", "ulimit -f 8; "},
    };
    for (const Case& c : cases) {
        const Outcome o = RunCli(c.arguments, c.input, c.outPath, c.shellPrefix);
        EXPECT_EQ(o.exitCode, 5) << c.name;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(o.err.find("frames:"), std::string::npos) << c.name << ": " << o.err;
    }
}

// A token that is not hex is quoted short, with control bytes escaped: a huge token does
// not flood standard error and no escape sequence reaches the terminal.
TEST(DecodeCommandTest, BadTokenIsQuotedShortAndEscaped) {
    // As long as a line may be (1 MiB).
    const std::string huge(1024 * 1024 - 7, 'z');
    const Outcome big = RunCli("decode --protocol Modbus03 --model VT5300", "Rx: 01 " + huge);
    EXPECT_EQ(big.exitCode, 2);
    EXPECT_LT(big.err.size(), 200u);
    EXPECT_NE(big.err.find("line 1: not hex: 'zzzz"), std::string::npos) << big.err;
    EXPECT_NE(big.err.find("... (1048569 bytes)"), std::string::npos) << big.err;

    const Outcome escape =
        RunCli("decode --protocol Modbus03 --model VT5300", "01 \x1b[2J\x07'\\\xff\n");
    EXPECT_EQ(escape.exitCode, 2);
    EXPECT_NE(escape.err.find("not hex: '\\x1b[2J\\x07\\'\\\\\\xff'"), std::string::npos)
        << escape.err;
    EXPECT_EQ(escape.err.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// velmora-cli fed `input` through a pipe (written as it is read), with its peak memory.
struct PipedOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKiB = 0;
};

PipedOutcome RunCliThroughPipe(const std::vector<std::string>& arguments,
                               const std::function<bool(int fd)>& writeInput) {
    static int runs = 0;
    const std::string base = testing::TempDir() + "velmora_cli_pipe_" + std::to_string(getpid()) +
                             "_" + std::to_string(++runs);
    const std::string outPath = base + "_out.txt";
    const std::string errPath = base + "_err.txt";
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        close(fds[1]);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(VELMORA_CLI)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(VELMORA_CLI, argv.data());
        _exit(127);
    }
    close(fds[0]);
    // A program that ends early must not end the test with SIGPIPE.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    writeInput(fds[1]);
    close(fds[1]);
    std::signal(SIGPIPE, oldHandler);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    auto slurp = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(outPath),
            slurp(errPath), usage.ru_maxrss};
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Endless input without line feeds (a device like /dev/zero) once grew one line until
// memory ran out: a line past 1 MiB is reported as bad input, skipped up to its line
// feed, and the lines after it are decoded.
TEST(DecodeCommandTest, LineLongerThanOneMiBIsSkippedAndMemoryStaysBounded) {
    const std::string frame = "68 0d 01 04 00 12 34 10 98 76 00 00 00 76\n";
    const std::vector<std::string> arguments = {"decode", "--protocol", "Tazu_68", "--model",
                                                "VT5100"};
    const PipedOutcome small =
        RunCliThroughPipe(arguments, [&](int fd) { return WriteAll(fd, frame); });
    ASSERT_EQ(small.exitCode, 0) << small.err;

    constexpr size_t kZeros = 96 * 1024 * 1024;
    const std::string zeros(1024 * 1024, '\0');
    const PipedOutcome endless = RunCliThroughPipe(arguments, [&](int fd) {
        bool ok = WriteAll(fd, frame);
        for (size_t sent = 0; ok && sent < kZeros; sent += zeros.size()) {
            ok = WriteAll(fd, zeros);
        }
        return ok && WriteAll(fd, "\n" + frame + frame);
    });
    EXPECT_EQ(endless.exitCode, 2) << endless.err;
    EXPECT_EQ(std::count(endless.out.begin(), endless.out.end(), '\n'), 3) << endless.out;
    EXPECT_NE(endless.err.find("line 2: longer than 1 MiB, not decoded"), std::string::npos)
        << endless.err;
    EXPECT_NE(endless.err.find("frames: 3, published: 3, miscount: 0"), std::string::npos)
        << endless.err;
    // The 96 MiB line is never held: a few MiB above the program's own size at most.
    EXPECT_LT(endless.peakKiB, small.peakKiB + 16 * 1024)
        << "peak " << endless.peakKiB << " KiB, with a short input " << small.peakKiB << " KiB";
}

}  // namespace
}  // namespace velmora
