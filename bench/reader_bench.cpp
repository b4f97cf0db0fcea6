// Reading a recording back: the program that bench/reader_speed.sh times against pandas.
//   velmora-reader-bench make FILE [MIB]   writes a recording of sines (40 MiB by default)
//   velmora-reader-bench read FILE...      reads it once: seconds, rows, peak memory

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "record/recording_reader.h"
#include "tests/record/recording_samples.h"

namespace {

int Make(const std::string& path, double mebibytes) {
    velmora::test::SineRecordingPlan plan;
    plan.start = std::chrono::system_clock::now();
    plan.rateHz = 1000;
    plan.bytes = static_cast<std::uint64_t>(mebibytes * (1 << 20));
    const std::size_t rows = velmora::test::WriteSineRecording(path, plan);
    std::printf("made %s: %zu rows, %ju bytes\n", path.c_str(), rows,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    return 0;
}

int Read(const std::vector<std::string>& paths) {
    const auto start = std::chrono::steady_clock::now();
    const velmora::RecordingReadResult result = velmora::ReadRecording(paths);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.Done()) {
        std::fprintf(stderr, "velmora-reader-bench: %s\n", result.message.c_str());
        return 1;
    }
    std::uintmax_t bytes = 0;
    for (const std::string& path : paths) {
        bytes += std::filesystem::file_size(path);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // One line for the script: seconds rows bytes peak-RSS-bytes
    std::printf("%.6f %zu %ju %ld\n", seconds, result.recording.Rows(), bytes,
                usage.ru_maxrss * 1024L);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "make") {
        return Make(args[1], args.size() > 2 ? std::atof(args[2].c_str()) : 40.0);
    }
    if (args.size() >= 2 && args[0] == "read") {
        return Read({args.begin() + 1, args.end()});
    }
    std::fprintf(stderr, "usage: velmora-reader-bench make FILE [MIB] | read FILE...\n");
    return 2;
}
