// Throughput of the receive path and cost of the frequency estimate.
//   build/bench/velmora-bench

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>

#include "protocol/frequency_estimator.h"
#include "protocol/measurements.h"
#include "protocol/receivers.h"
#include "tests/protocol/frames.h"

namespace velmora {
namespace {

// Times the receive path and the frequency estimate on input prepared before the timed loops. For
// the receive path, raw fields are packed into 64 protocol frames, a receiver decodes them into
// the target of a Measurements object, and its publish callback passes through CountingEvents to
// that same object, so publishing is part of the measured cost. Formatting is timed alone on
// ready-made records. The estimator and a plain FFTW loop read samples from the same generator,
// which makes their times comparable.
struct CountingEvents : ReceiveEvents {
    explicit CountingEvents(Measurements& m) : measurements(m) {}
    void StopReplyTimer() override {}
    void ConfigAcknowledged() override {}
    void PublishMeasurement() override {
        measurements.PublishMeasurement();
        ++published;
    }
    Measurements& measurements;
    long published = 0;
};

// Only the first two raw values depend on i: 0 to 63 gives 1000 to 1063 and -2000 to -2063.
test::BlockFields SampleFields(int i) {
    return {{1000 + i, -2000 - i, 3000},
            1234,
            {125, 250, 500},
            {100, -200, 300},
            {10, 20, -30},
            {100, 200, 300},
            {400, 500, 600}};
}

// 64 distinct frames back to back, fed in one chunk per frame like a serial read.
template <typename Receiver>
void FeedFrames(benchmark::State& state, int protocol, const std::vector<test::Bytes>& frames) {
    // The receiver is built on the link, the measurements and the events, so these are declared
    // first and outlive it.
    Measurements measurements;
    ReceiveLink link;
    CountingEvents events(measurements);
    Receiver receiver(link, measurements.Target(), events);
    // The leading 1 matches the first argument with which both callers build their frames.
    DecodeContext context{1, kVT5300, protocol, true};
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            receiver.Feed(frame.data(), frame.size(), context);
            bytes += frame.size();
        }
        // The log is taken once per pass of 64 frames, inside the timed loop, so this cost is
        // spread over them.
        link.trafficLog.Take();
    }
    // Frames that were rejected early would give a flatteringly short time, so a single miss, or
    // no publication at all, turns the result into an error.
    if (link.missCount != 0 || events.published == 0) {
        state.SkipWithError("frames were not decoded");
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
    state.SetBytesProcessed(bytes);
}

void BM_ModbusVT5300Reply61Bytes(benchmark::State& state) {
    std::vector<test::Bytes> frames;
    for (int i = 0; i < 64; ++i) {
        frames.push_back(test::ModbusReply(1, 3, test::BlockB(SampleFields(i), true)));
    }
    FeedFrames<ModbusReceiver>(state, kModbus03, frames);
}
BENCHMARK(BM_ModbusVT5300Reply61Bytes);

void BM_Tazu68Frame58Bytes(benchmark::State& state) {
    std::vector<test::Bytes> frames;
    for (int i = 0; i < 64; ++i) {
        // These nine bytes and the 44 of fields make 53 bytes of data; the third one carries i.
        test::Bytes data = {0x00, 0x12, static_cast<uint8_t>(i), 0x10, 0x98, 0x76, 0, 0, 0};
        test::Bytes rest = test::BlockB(SampleFields(i), false);  // 44 bytes of fields
        data.insert(data.end(), rest.begin(), rest.end());
        frames.push_back(test::Tazu68Frame(1, 0x18, data));  // L = 57: BlockC with extension
    }
    FeedFrames<Tazu68Receiver>(state, kTazu68, frames);
}
BENCHMARK(BM_Tazu68Frame58Bytes);

// The 21 texts of one measurement, as made for every frame while recording.
void BM_FormatValueTexts(benchmark::State& state) {
    // The fixed seed repeats the same values from run to run, so timings stay comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-20, 20);
    std::vector<MeasurementRecord> records(64);
    for (auto& record : records) {
        for (size_t axis = 0; axis < 3; ++axis) {
            record.acc[axis] = value(random);
            record.fre[axis] = 100 + value(random);
            record.vel[axis] = value(random) / 100;
            record.disp[axis] = value(random) / 1000;
            record.dc[axis] = value(random);
            record.ac[axis] = value(random);
            record.vp[axis] = value(random);
        }
    }
    // One object is reused for all records, which keeps its construction out of the timing.
    ValueTexts texts;
    for (auto _ : state) {
        for (const auto& record : records) {
            texts.Format(record, FreSource::Device);
            benchmark::DoNotOptimize(texts);
        }
    }
    state.SetItemsProcessed(state.iterations() * records.size());
}
BENCHMARK(BM_FormatValueTexts);

// The steps are radians per sample: 0.3 over 1024 points is 0.3 * 1024 / 2π = 48.9 cycles, so that
// axis peaks near bin 49.
SampleStore NoisySines() {
    SampleStore store;
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.1);
    for (int i = 0; i < 2048; ++i) {
        store.Append(std::sin(0.3 * i) + noise(random), std::sin(0.7 * i) + noise(random),
                     std::sin(1.1 * i) + noise(random));
    }
    return store;
}

// Three axes, 1024 points each: transform, magnitudes and peak search.
void BM_EstimateThreeAxes1024(benchmark::State& state) {
    const SampleStore store = NoisySines();
    FrequencyEstimator estimator;
    estimator.SetRateAndLength(1000, 1024);
    MeasurementRecord record;
    for (auto _ : state) {
        estimator.Estimate(store, record);
        benchmark::DoNotOptimize(record.freEstimate);
    }
}
BENCHMARK(BM_EstimateThreeAxes1024);

// The same work on FFTW's single-precision real transform.
void BM_FftwThreeAxes1024(benchmark::State& state) {
    constexpr int n = 1024;
    const SampleStore store = NoisySines();
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    // The plan is bound to these two arrays and made once outside the loop; FFTW_ESTIMATE picks it
    // without timing trial transforms.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    std::array<double, n / 2 + 1> spectrum{};
    std::array<float, n / 2 + 1> magnitudes{};
    double estimates[3];
    for (auto _ : state) {
        for (int axis = 0; axis < 3; ++axis) {
            const double* samples = store.Newest(axis, n);
            for (int i = 0; i < n; ++i)
                in[i] = static_cast<float>(samples[i]);
            fftwf_execute(plan);
            // A real transform of 1024 points yields 513 bins, 0 to 512, hence the inclusive
            // bound.
            for (int k = 0; k <= n / 2; ++k) {
                magnitudes[k] = std::sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
            }
            // FFTW does not normalise: a sine of amplitude 1 centred on an inner bin gives
            // magnitude 512, and 2 * 512 / 1024 restores 1. Bin 0 has no mirrored half, so it is
            // not doubled.
            spectrum[0] = magnitudes[0] / n;
            for (int k = 1; k <= n / 2; ++k)
                spectrum[k] = 2.0 * magnitudes[k] / n;
            // Bin to Hz at 1000 samples/s: bin 49 becomes 49 * 1000 / 1024 = 47.85.
            estimates[axis] = PeakBin(magnitudes.data(), n / 2) * 1000.0f / n;
        }
        benchmark::DoNotOptimize(estimates);
        // Nothing else reads the spectrum, so without this the compiler could drop the scaling
        // loop.
        benchmark::DoNotOptimize(spectrum);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
BENCHMARK(BM_FftwThreeAxes1024);

}  // namespace
}  // namespace velmora
