// How close the virtual bus comes to the transaction rate its line allows, polled by a
// tight client of our own (no window, no CLI), so a later measurement of the CLI against
// the bus knows the simulator is not what limits it.
//   build/bench/velmora-bus-bench [--seconds S] [--sensors N] [--turnaround MS]
//                                 [--untimed] [--sim PATH] [BAUD...]
// For each baud rate (default 9600 115200 230400) it starts velmora-sim with N sensors
// (default 8) in Answer-output at parity N, asks them in turn for the "VT5300" read (8
// bytes out, 53 back) as fast as the replies come, and prints the line's rate
//   1 / ((8 + 53) * 10 / baud + 2 * 3.5 * 10 / baud + turnaround)
// beside the measured rate and their ratio, the median time from one request to the next
// beside the line's, and the simulator's share of one core. --untimed lets frames take
// no time (velmora-sim --line-time none, with --turnaround 0 the median period is the
// pseudo-terminal's round trip on this machine).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/crc16.h"
#include "sim/termios_speed.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kRequest = 8;
constexpr size_t kReply = 53;

struct Settings {
    double seconds = 5;
    int sensors = 8;
    double turnaroundMs = 3;
    bool untimed = false;  // frames take no time: what the pseudo-terminal itself costs
    std::string sim;
    std::vector<int> bauds;
};

std::vector<uint8_t> Request(uint8_t address) {
    std::vector<uint8_t> frame{address, 0x03, 0x00, 0x00, 0x00, 0x18};
    const uint16_t crc = velmora::Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Clock ticks the process has spent on a processor.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::atol(field.c_str());
        }
    }
    return ticks;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

bool ReadReply(int fd, Clock::time_point deadline) {
    uint8_t buffer[kReply];
    size_t got = 0;
    while (got < kReply) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count()) + 1) <= 0) {
            return false;
        }
        const ssize_t count = read(fd, buffer + got, kReply - got);
        if (count > 0) {
            got += static_cast<size_t>(count);
        }
    }
    return velmora::Crc16(buffer, kReply) == 0;
}

int Measure(const Settings& settings, int baud) {
    char folder[] = "/tmp/velmora-bus-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string link = std::string(folder) + "/bus";
    const std::string log = std::string(folder) + "/sim.log";
    std::vector<std::string> argv{settings.sim,
                                  "--link",
                                  link,
                                  "--log",
                                  log,
                                  "--sensors",
                                  std::to_string(settings.sensors),
                                  "--baud",
                                  std::to_string(baud),
                                  "--turnaround",
                                  std::to_string(settings.turnaroundMs)};
    if (settings.untimed) {
        argv.insert(argv.end(), {"--line-time", "none"});
    }
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", settings.sim.c_str());
        return 1;
    }
    int fd = -1;
    for (int i = 0; i < 200 && fd < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    int result = 1;
    termios line{};
    if (fd >= 0 && tcgetattr(fd, &line) == 0) {
        cfmakeraw(&line);
        line.c_cflag |= CLOCAL | CREAD;
        cfsetspeed(&line, velmora::sim::TermiosSpeed(baud));
        tcsetattr(fd, TCSANOW, &line);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the sim sees the line
        long transactions = 0, misses = 0;
        std::vector<double> periods;  // seconds from one request's write to the next one's
        Clock::time_point previous{};
        const long ticksBefore = CpuTicks(pid);
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(settings.seconds));
        for (uint8_t address = 1; Clock::now() < end;
             address = static_cast<uint8_t>(address % settings.sensors + 1)) {
            const std::vector<uint8_t> request = Request(address);
            const Clock::time_point sent = Clock::now();
            if (previous != Clock::time_point{}) {
                periods.push_back(std::chrono::duration<double>(sent - previous).count());
            }
            previous = sent;
            if (write(fd, request.data(), kRequest) != static_cast<ssize_t>(kRequest)) {
                break;
            }
            if (ReadReply(fd, Clock::now() + std::chrono::seconds(1))) {
                ++transactions;
            } else {
                ++misses;
                tcflush(fd, TCIFLUSH);
            }
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = static_cast<double>(CpuTicks(pid) - ticksBefore) /
                           static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed;
        const double character = settings.untimed ? 0 : 10.0 / baud;
        const double allowed =
            1 / ((kRequest + kReply) * character + 7 * character + settings.turnaroundMs / 1000);
        const double measured = static_cast<double>(transactions) / elapsed;
        // The median period shows what the line carries while the machine does not get
        // in the way; the mean (measured) includes every delay of a busy machine.
        const double period = Median(periods);
        const double line = 1 / allowed;
        if (line > 0) {
            std::printf(
                "%7d baud  line allows %6.1f/s  measured %6.1f/s (%5.1f %%)  median "
                "period %.3f ms, the line's %.3f ms (%5.1f %%)  misses %ld  sim CPU "
                "%.1f %%\n",
                baud, allowed, measured, 100 * measured / allowed, period * 1000, line * 1000,
                period > 0 ? 100 * line / period : 0, misses, 100 * cpu);
        } else {
            std::printf(
                "%7d baud  frames take no time: measured %6.1f/s  median round trip "
                "%.3f ms  misses %ld  sim CPU %.1f %%\n",
                baud, measured, period * 1000, misses, 100 * cpu);
        }
        result = 0;
    } else {
        std::fprintf(stderr, "cannot open %s\n", link.c_str());
    }
    if (fd >= 0) {
        close(fd);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    unlink(log.c_str());
    rmdir(folder);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    settings.sim = VELMORA_SIM_PROGRAM;  // the one built beside this bench
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--seconds" && hasValue) {
            settings.seconds = std::atof(argv[++i]);
        } else if (argument == "--sensors" && hasValue) {
            settings.sensors = std::atoi(argv[++i]);
        } else if (argument == "--turnaround" && hasValue) {
            settings.turnaroundMs = std::atof(argv[++i]);
        } else if (argument == "--untimed") {
            settings.untimed = true;
        } else if (argument == "--sim" && hasValue) {
            settings.sim = argv[++i];
        } else if (std::atoi(argument.c_str()) > 0) {
            settings.bauds.push_back(std::atoi(argument.c_str()));
        } else {
            std::fprintf(stderr,
                         "usage: velmora-bus-bench [--seconds S] [--sensors N] [--turnaround MS] "
                         "[--untimed] [--sim PATH] [BAUD...]\n");
            return 2;
        }
    }
    if (settings.seconds <= 0 || settings.sensors < 1 || settings.sensors > 247) {
        std::fprintf(stderr, "velmora-bus-bench: bad --seconds or --sensors\n");
        return 2;
    }
    if (settings.bauds.empty()) {
        settings.bauds = {9600, 115200, 230400};
    }
    std::printf("%d sensors, turnaround %g ms, %g s each\n", settings.sensors,
                settings.turnaroundMs, settings.seconds);
    int status = 0;
    for (const int baud : settings.bauds) {
        status |= Measure(settings, baud);
    }
    return status;
}
