// The poll worker: created paused, paused only between cycles, and stopped without ever
// waiting for the UI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/poll_worker.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

TEST(PollWorkerTest, CreatedPausedRunsWhenResumedStopsWhenPaused) {
    PollWorker worker;
    std::atomic<int> cycles{0};
    worker.Create([&] { ++cycles; }, [] { return 5ms; });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(cycles, 0);
    worker.Resume();
    ASSERT_TRUE(WaitUntil([&] { return cycles >= 3; }, 2000));
    worker.Pause();
    std::this_thread::sleep_for(50ms);  // the cycle under way ends
    const int paused = cycles;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(cycles, paused);
    worker.Stop();
}

// The UI thread stops the worker while the worker waits for the UI thread to take a
// frame: Stop returns at once, and the frame is never handed over afterwards.
TEST(PollWorkerTest, StopDoesNotWaitForAHandOverAndDropsIt) {
    QObject window;
    PollWorker worker;
    std::atomic<bool> posted{false};
    std::atomic<bool> ran{false};
    worker.Create(
        [&] {
            posted = true;
            worker.SendToUi(&window, [&] { ran = true; });
        },
        [] { return 1000ms; });
    worker.Resume();
    while (!posted) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(PollWorkerTest, HandOverRunsOnTheUiThread) {
    QObject window;
    PollWorker worker;
    std::atomic<int> handed{0};
    std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<bool> onUiThread{true};
    worker.Create(
        [&] {
            worker.SendToUi(&window, [&] {
                onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
                ++handed;
            });
        },
        [] { return 1ms; });
    worker.Resume();
    ASSERT_TRUE(WaitUntil([&] { return handed >= 5; }, 2000));
    worker.Stop();
    EXPECT_TRUE(onUiThread);
}

}  // namespace
}  // namespace velmora::test
