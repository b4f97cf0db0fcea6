/*
 * Tests what is worked out after decoding: the sample history, its spectrum and frequency
 * estimate, the measured frame rate, and the value and traffic texts. Publishing a measurement
 * appends its acceleration to the sample store, and the estimator transforms the newest samples
 * from there. RateMeter's Tick turns a frame count into the rate and transform length that the
 * estimator uses, so those tests pass one link and one estimator through successive ticks. Counts
 * and samples are fed in by hand, without timers or a sensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <random>

#include "protocol/frequency_estimator.h"
#include "protocol/measurements.h"
#include "protocol/rate_meter.h"
#include "protocol/real_fft.h"
#include "protocol/traffic_log.h"

namespace velmora {
namespace {

const double kPi = std::acos(-1.0);

// The store holds 2048 samples for each axis, yet Newest must return one plain pointer to
// consecutive values even after the write position has wrapped. The test therefore stops one short
// of full, exactly full, and one past full.
TEST(SampleStoreTest, NewestRunStaysContiguousAcrossTheWrap) {
    SampleStore store;
    EXPECT_EQ(store.Filled(), 0);
    for (int i = 1; i <= 2047; ++i)
        store.Append(i, -i, 0);
    EXPECT_EQ(store.Filled(), 2047);
    store.Append(2048, -2048, 0);
    EXPECT_EQ(store.Filled(), 2048);
    EXPECT_EQ(store.writeCursor(), 0);
    for (int i = 0; i < 2048; ++i)
        EXPECT_EQ(store.Axis(0)[i], i + 1);
    store.Append(2049, -2049, 0);
    EXPECT_EQ(store.writeCursor(), 1);
    EXPECT_EQ(store.Filled(), 2048);
    const double* newest = store.Newest(0, 2048);
    // After 2049 samples the newest run is 2 to 2049. It starts at element 1 and ends at element
    // 2048, one past the ring, so sample 2049 must be readable there as well as in slot 0, which
    // the cursor has just passed.
    EXPECT_EQ(newest, store.Axis(0).data() + 1);  // elements 1 to 2048
    for (int i = 0; i < 2048; ++i)
        EXPECT_EQ(newest[i], i + 2);
    EXPECT_EQ(store.Newest(1, 1)[0], -2049);
    EXPECT_EQ(store.xValues()[2047], 2047);
}

// Compares the fast transform with a direct sum over each bin. The output is single precision, so
// small bins carry an error set by the largest one, and the tolerance is 1e-4 of the peak rather
// than of the bin. The fixed seed keeps the signals repeatable.
TEST(RealFftTest, MatchesADirectTransformRelativeToThePeak) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const int n : {4, 8, 128, 1024, 2048}) {
        std::vector<double> signal(n);
        for (int i = 0; i < n; ++i) {
            signal[i] = 3.0 * std::sin(2 * kPi * 5 * i / n) + noise(random);
        }
        RealFft fft(n);
        // A real signal of n points has n / 2 + 1 distinct bins, from zero up to and including
        // half the sampling rate.
        std::vector<float> magnitudes(n / 2 + 1);
        fft.Magnitudes(signal.data(), magnitudes.data());
        double peak = 0;
        std::vector<double> direct(n / 2 + 1);
        for (int k = 0; k <= n / 2; ++k) {
            std::complex<double> sum;
            for (int i = 0; i < n; ++i)
                sum += signal[i] * std::polar(1.0, -2 * kPi * k * i / n);
            direct[k] = std::abs(sum);
            peak = std::max(peak, direct[k]);
        }
        for (int k = 0; k <= n / 2; ++k) {
            EXPECT_NEAR(magnitudes[k], direct[k], 1e-4 * peak) << "n " << n << " bin " << k;
        }
    }
}

// At 100 Hz and 1024 points a bin is 100 / 1024 Hz wide, so 12.5 Hz falls exactly on bin 128 and
// 25 Hz on bin 256. Whole cycles in the window leave no leakage, which lets the spectrum be
// compared directly with the amplitudes 1 and 0.5.
TEST(FrequencyEstimatorTest, SineAt12AndAHalfHz) {
    SampleStore store;
    for (int i = 0; i < 2048; ++i) {
        store.Append(std::sin(2 * kPi * 12.5 * i / 100.0), 0,
                     0.5 * std::cos(2 * kPi * 25 * i / 100.0));
    }
    FrequencyEstimator estimator;
    estimator.SetRateAndLength(100, 1024);
    MeasurementRecord record;
    estimator.Estimate(store, record);
    EXPECT_FLOAT_EQ(record.freEstimate[0], 12.5);
    EXPECT_EQ(record.freEstimate[1], 0.0);  // all zero: peak bin 0
    EXPECT_FLOAT_EQ(record.freEstimate[2], 25.0);
    EXPECT_NEAR(estimator.spectrum(0)[128], 1.0, 1e-3);  // amplitude of the sine
    EXPECT_NEAR(estimator.spectrum(2)[256], 0.5, 1e-3);
    EXPECT_DOUBLE_EQ(estimator.freqAxis()[128], 12.5);
}

TEST(FrequencyEstimatorTest, StartsWith128PointsAt50Hz) {
    FrequencyEstimator estimator;
    EXPECT_EQ(estimator.fftLength(), 128);
    EXPECT_EQ(estimator.nominalRate(), 50);
    // The axis has an entry for each of 2048 positions, not just the usable bins, each being index
    // * rate / length.
    EXPECT_DOUBLE_EQ(estimator.freqAxis()[2047], 2047 * 50.0 / 128);
    EXPECT_EQ(PeakBin(std::vector<float>(65, 0.0f).data(), 64), 0);
    const float ties[] = {9, 1, 3, 3, 2};
    EXPECT_EQ(PeakBin(ties, 4), 2);  // the first of equal largest values, bin 0 excluded
}

// Each pair of cases sits on both ends of a band: 61 and 120 frames both mean 100 Hz, while 121
// already means 200. A nonzero count selects 1024 points; a zero count gives rate 0 and returns
// the length passed in.
TEST(RateBandTest, Bounds) {
    const struct {
        int count, rate;
    } cases[] = {{1, 5},     {7, 5},     {8, 10},    {13, 10},    {14, 25},
                 {30, 25},   {31, 50},   {60, 50},   {61, 100},   {120, 100},
                 {121, 200}, {230, 200}, {231, 300}, {350, 300},  {351, 400},
                 {450, 400}, {451, 500}, {580, 500}, {581, 1000}, {5000, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(RateBand(c.count, 128).rate, c.rate) << c.count;
        EXPECT_EQ(RateBand(c.count, 128).length, 1024);
    }
    EXPECT_EQ(RateBand(0, 128).rate, 0);
    EXPECT_EQ(RateBand(0, 128).length, 128);
    EXPECT_EQ(RateBand(0, 1024).length, 1024);
}

TEST(RateMeterTest, AveragesThreeCountsInAutoOutput) {
    ReceiveLink link;
    FrequencyEstimator estimator;
    RateMeter meter;
    meter.averageRate = true;
    for (int count : {100, 100, 40}) {
        link.frameCount = count;
        meter.Tick(link, estimator);
    }
    EXPECT_EQ(meter.measuredRate, 100);  // (100 + 100 + 40) / 3 = 80 lies in the 100 Hz band
    EXPECT_EQ(meter.rateText, "100");
    EXPECT_EQ(estimator.fftLength(), 1024);
    EXPECT_EQ(link.frameCount, 0);

    // A miss is counted first, then three zero counts push the earlier ones out of the average. By
    // the third tick both the rate and the miss text must read 0.
    link.CountMiss();
    for (int i = 0; i < 3; ++i) {
        link.frameCount = 0;
        meter.Tick(link, estimator);
    }
    EXPECT_EQ(meter.rateText, "0");
    EXPECT_EQ(link.missCountText, "0");
    EXPECT_EQ(estimator.nominalRate(), 0);
    EXPECT_EQ(estimator.fftLength(), 1024);  // kept through the zero counts
}

// Without averageRate the count is shown and used as it is: 9 stays 9 and is not raised to the 10
// Hz band. The transform length still grows from its initial 128 to 1024, which makes the first
// bin 9 / 1024 Hz.
TEST(RateMeterTest, AnswerOutputShowsTheCountItself) {
    ReceiveLink link;
    FrequencyEstimator estimator;
    RateMeter meter;
    link.frameCount = 9;
    link.CountMiss();
    meter.Tick(link, estimator);
    EXPECT_EQ(meter.rateText, "9");
    EXPECT_EQ(estimator.nominalRate(), 9);
    EXPECT_EQ(link.missCountText, "1");
    EXPECT_DOUBLE_EQ(estimator.freqAxis()[1], 9.0 / 1024);
}

// Acceleration, velocity and displacement get six decimals, the other columns three. A tiny
// negative value keeps its sign as -0.000000, and -0.0000056 rounds to -0.000006.
TEST(ValueTextsTest, FormatsInColumnOrder) {
    Measurements m;
    m.record.acc = {1.5, -0.0000004, 2147.483647};
    m.record.fre = {12.34, 0, 0};
    m.record.freEstimate = {25, 0, 0};
    m.record.vel = {0.25, 0, 0};
    m.record.disp = {0, 0, -0.0000056};
    m.record.ac = {1.5, 0, 0};
    m.record.vp = {0, 0, 32.767};
    m.PublishMeasurement();
    m.record.acc[0] = 7;  // decoded into, not published: the texts are made later
    EXPECT_EQ(m.Texts().Joined(),
              "1.500000,-0.000000,2147.483647,12.340,0.000,0.000,0.250000,0.000000,0.000000,"
              "0.000000,0.000000,-0.000006,0.000,0.000,0.000,1.500,0.000,0.000,0.000,0.000,"
              "32.767");
    // The frequency column shows fre or freEstimate depending on freSource at publication, so the
    // same record now gives 25.000 instead of 12.340.
    m.freSource = FreSource::Estimate;
    m.PublishMeasurement();
    EXPECT_EQ(m.Texts()[3], "25.000");
    // Each publication adds one sample. The older of the last two is the 1.5 published first; the
    // 7 written afterwards only entered with the second call.
    EXPECT_EQ(m.sampleStore.Newest(0, 2)[0], 1.5);
}

// The quick conversion must give printf's text for every value, ties and boundaries
// included (it falls back to the general one where it cannot be sure).
TEST(ValueTextsTest, FixedTextsMatchPrintf) {
    auto printfText = [](double value, int precision) {
        // Large enough for any finite double: at most 309 digits before the point, plus sign,
        // point and six decimals.
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", precision, value);
        return std::string(text);
    };
    // 0.0625 is an exact tie at three decimals, while 0.0005 has no exact binary form and only
    // looks like one. 4503599627370495.5 is the largest double that still has a fractional half.
    const double edges[] = {0.0,       -0.0,        0.0625,   -0.0625,    0.0005,
                            0.0015,    2.5,         0.1,      -0.0000004, 0.0000005,
                            0.0000015, 1e-300,      999.9995, -999.9995,  9.9999995,
                            123456.0,  2147.483647, 1e14,     1e15 + 0.5, 4503599627370495.5,
                            1e22,      -1e22};
    for (const double value : edges) {
        for (const int precision : {0, 3, 6}) {
            EXPECT_EQ(FormatFixed(value, precision), printfText(value, precision))
                << value << " %." << precision << "f";
        }
    }
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-8, 15);
    for (int i = 0; i < 200000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const int precision = i % 2 == 0 ? 3 : 6;
        ASSERT_EQ(FormatFixed(value, precision), printfText(value, precision)) << value;
    }
    // Decimal ties as a sensor's fixed-point values make them: 1/2^k steps.
    for (int i = -40000; i <= 40000; ++i) {
        // Exact ties at three decimals fall on odd multiples of 1/16, for example 256 / 4096 =
        // 0.0625, so the sweep meets many of them on both sides of zero.
        const double value = i / 4096.0;
        ASSERT_EQ(FormatFixed(value, 3), printfText(value, 3)) << value;
    }
}

// Take hands over the pending text and empties the log. Flushing fills the box only up to its
// limit and drops the rest; a box already at the limit is replaced by the new text, and an empty
// flush changes nothing.
TEST(TrafficLogTest, TransmitLineAndFlushLimit) {
    TrafficLog log;
    const uint8_t request[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0};
    log.LogTransmit(request, sizeof request);
    EXPECT_EQ(log.Take(), "Tx: 01 03 00 00 00 18 45 c0 \r\n");
    EXPECT_TRUE(log.Empty());

    const std::string box(65000, 'a');
    const std::string pending(2000, 'b');
    const std::string full = FlushIntoLogBox(box, pending);
    EXPECT_EQ(full.size(), 65535u);  // only 535 characters fit
    EXPECT_EQ(full.substr(65000), std::string(535, 'b'));
    EXPECT_EQ(FlushIntoLogBox(full, "new"), "new");  // at the limit: starts over
    EXPECT_EQ(FlushIntoLogBox("old", ""), "old");
}

// Logging stops once the box's worth is pending; what the box then takes is the same.
TEST(TrafficLogTest, StopsAtWhatTheBoxCanTake) {
    TrafficLog log;
    std::string everything;
    const uint8_t request[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0};
    for (int i = 0; i < 3000; ++i) {  // 90,000 characters logged
        log.LogTransmit(request, sizeof request);
        log.LogFrameStart(0x01);
        log.LogByte(0x83);
        log.LogLineEnd();
        everything += "Tx: 01 03 00 00 00 18 45 c0 \r\nRx: 01 83 \r\n";
    }
    const std::string pending = log.Take();
    EXPECT_GE(pending.size(), kLogBoxLimit);
    // The longest single entry is the 30-character Tx line, so one begun at limit - 1 ends at
    // limit + 29.
    EXPECT_LT(pending.size(), kLogBoxLimit + 30);
    // An empty, a partly filled and a full box cover the three ways a flush can go. None of them
    // takes more than the limit, so the text dropped by the log could not have appeared.
    for (const std::string& box :
         {std::string(), std::string(1000, 'a'), std::string(65535, 'a')}) {
        EXPECT_EQ(FlushIntoLogBox(box, pending), FlushIntoLogBox(box, everything)) << box.size();
    }
    log.LogByte(0x01);  // taken: logging goes on
    EXPECT_EQ(log.Take(), "01 ");
}

}  // namespace
}  // namespace velmora
