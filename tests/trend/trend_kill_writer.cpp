// A program that feeds a trend store fast until it is killed: the peer of the kill test.
// Usage: trend_kill_writer PATH START_MS
// Queues 20 seconds (timed START_MS, START_MS + 1000, ...) every 10 ms and prints after each
// burst how many it has queued and how many the store has committed so far.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "record/trend_store.h"
#include "trend_test_support.h"

int main(int argc, char** argv) {
    using namespace velmora;
    if (argc != 3) {
        std::fprintf(stderr, "usage: trend_kill_writer PATH START_MS\n");
        return 2;
    }
    const TrendTimeMs start = std::strtoll(argv[2], nullptr, 10);
    TrendStoreOptions options;  // the program's own commit period
    options.queueCapacity = 100000;
    options.backlogCapacity = 100000;
    TrendStore store(argv[1], options);
    const auto sensor = store.AddSensor({"/dev/ttyUSB0", "VT5300", 1});
    store.Start();
    for (long queued = 0;;) {
        for (int n = 0; n < 20; ++n, ++queued) {
            // The zone changes now and then, as a machine's would.
            const auto zone = static_cast<char>('A' + queued / 100 % 4);
            if (!store.QueueSecond(sensor,
                                   test::MakeSecond(start + queued * 1000, queued % 7, zone))) {
                std::fprintf(stderr, "second %ld was not taken\n", queued);
                return 1;
            }
        }
        std::printf("%ld %llu\n", queued,
                    static_cast<unsigned long long>(store.Counters().written));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
