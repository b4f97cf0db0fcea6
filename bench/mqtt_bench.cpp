// What publishing to MQTT costs the program that records: the caller's time per row, the
// process's CPU while publishing every row at a steady rate to a local broker (started
// here, as the tests do), and the memory of a full queue.
// Usage: velmora-mqtt-bench [SECONDS] [RATE] [QOS] [BATCH]
//   (defaults: 10 s at 1000 rows/s, QoS 1, a message per row; BATCH rows per message)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "record/mqtt_publisher.h"
#include "record/mqtt_sensor_channel.h"
#include "tests/mqtt/broker_fixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace velmora;

double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

MeasurementRecord RecordFor(int n) {
    MeasurementRecord record;
    for (int axis = 0; axis < 3; ++axis) {
        record.acc[axis] = 0.5 + 0.001 * ((n + axis) % 997);
        record.vel[axis] = 0.0123 + 1e-6 * ((n * 7 + axis) % 991);
        record.disp[axis] = 0.00012 + 1e-7 * ((n * 3 + axis) % 983);
        record.fre[axis] = 49.5 + 0.001 * ((n + axis) % 1000);
    }
    return record;
}

SensorDescription Sensor() {
    SensorDescription sensor;
    sensor.port = "/dev/ttyUSB0";
    sensor.address = 12;
    sensor.model = kVT5300;
    return sensor;
}

struct Run {
    double cpuShare = 0;     // of one core, the whole process
    double callerShare = 0;  // the calling thread's part
    std::vector<double> callMicros;
};

// Calls `row(n)` `rate` times a second for `seconds` on a fixed schedule; measures each
// call and the process's CPU over the run.
template <typename RowFn>
Run Paced(int seconds, int rate, RowFn row) {
    Run run;
    run.callMicros.reserve(static_cast<std::size_t>(seconds) * rate);
    const auto period = std::chrono::nanoseconds(1000000000 / rate);
    const double cpuBefore = CpuSeconds();
    const double callerBefore = CpuSeconds(RUSAGE_THREAD);
    const auto begin = Clock::now();
    auto next = begin;
    for (int n = 0; n < seconds * rate; ++n) {
        const auto callBegin = Clock::now();
        row(n);
        run.callMicros.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - callBegin).count());
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    run.cpuShare = (CpuSeconds() - cpuBefore) / wall;
    run.callerShare = (CpuSeconds(RUSAGE_THREAD) - callerBefore) / wall;
    return run;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rate = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int qos = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 2) : 1;
    const int batch = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 1000) : 1;

    // 1. Making a row's payload.
    {
        PayloadWriter writer(Sensor());
        const auto now = std::chrono::system_clock::now();
        constexpr int kRows = 200000;
        std::size_t bytes = 0;
        const auto begin = Clock::now();
        for (int n = 0; n < kRows; ++n) {
            bytes += writer.Row(n, RecordFor(n), now + std::chrono::milliseconds(n)).size();
        }
        const double micros =
            std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kRows;
        std::printf("row payload: %.2f us each, %zu bytes\n", micros, bytes / kRows);
    }

    // What one system call costs on this machine: publishing a row takes five (libmosquitto
    // sends the message, wakes its own socket pair and reads each PUBACK in three reads).
    {
        constexpr int kCalls = 200000;
        const auto begin = Clock::now();
        for (int n = 0; n < kCalls; ++n) {
            getppid();
        }
        std::printf(
            "a bare system call (getppid): %.2f us\n",
            std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kCalls);
    }

    // 2. Publishing every row at the rate, against the same loop without publishing.
    test::Broker broker;
    std::string why;
    if (!broker.Start(&why)) {
        std::fprintf(stderr, "velmora-mqtt-bench: %s\n", why.c_str());
        return 1;
    }
    MqttOptions options;
    std::string error;
    options.qos = qos;
    if (!ParseMqttUrl(broker.Url("bench"), options.endpoint, error)) {
        std::fprintf(stderr, "velmora-mqtt-bench: %s\n", error.c_str());
        return 1;
    }
    const auto now = std::chrono::system_clock::now();
    volatile double sink = 0;
    const Run idle = Paced(seconds, rate, [&](int n) { sink = sink + RecordFor(n).acc[0]; });
    Run published;
    MqttCounters counters;
    {
        MqttPublisher publisher(options);
        const MqttStartResult start = publisher.Start();
        if (!start.Ok()) {
            std::fprintf(stderr, "velmora-mqtt-bench: %s\n", start.message.c_str());
            return 1;
        }
        const MqttContent content{MqttEvery::Row, static_cast<std::size_t>(batch)};
        MqttSensorChannel channel(publisher, Sensor(), content);
        published = Paced(seconds, rate, [&](int n) {
            channel.AddRow(RecordFor(n), now + std::chrono::milliseconds(n));
        });
        channel.Flush();
        publisher.Stop();
        counters = publisher.Counters();
    }
    std::printf("publishing %d rows/s for %d s to a local broker, QoS %d, %d rows per message:\n",
                rate, seconds, qos, batch);
    std::printf("  caller per row: median %.2f us, 99th percentile %.2f us, max %.1f us\n",
                Percentile(published.callMicros, 0.5), Percentile(published.callMicros, 0.99),
                Percentile(published.callMicros, 1.0));
    std::printf(
        "  process CPU: %.2f %% of one core publishing, %.2f %% for the loop alone: "
        "publishing adds %.2f points\n",
        100 * published.cpuShare, 100 * idle.cpuShare, 100 * (published.cpuShare - idle.cpuShare));
    std::printf("  of which the calling thread %.2f points, the publishing thread %.2f\n",
                100 * (published.callerShare - idle.callerShare),
                100 * (published.cpuShare - published.callerShare));
    std::printf("  delivered %llu messages of %d, dropped %llu\n",
                static_cast<unsigned long long>(counters.delivered),
                (seconds * rate + batch - 1) / batch,
                static_cast<unsigned long long>(counters.dropped));

    // 3. A full queue: 100,000 rows waiting for a broker that is not there.
    {
        MqttOptions away = options;
        away.queueLimit = 100000;
        MqttPublisher publisher(away);
        MqttSensorChannel channel(publisher, Sensor(), MqttContent{});
        const long before = ResidentKiB();
        for (int n = 0; n < 100000; ++n) {
            channel.AddRow(RecordFor(n), now + std::chrono::milliseconds(n));
        }
        const long after = ResidentKiB();
        std::printf("queue: %zu rows waiting take %.1f MiB resident (%ld bytes per row)\n",
                    publisher.Counters().queued, (after - before) / 1024.0,
                    (after - before) * 1024 / 100000);
    }
    return 0;
}
