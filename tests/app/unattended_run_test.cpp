// The steps of an unattended run: time order, steps of equal time as given, and closing
// on time while the window is still being built.
#include <string>
#include <vector>

#include "app/unattended_run.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

using Kind = UnattendedRun::Kind;

TEST(UnattendedRunTest, TimeOrderEqualTimesAsGivenNothingAfterClosing) {
    UnattendedRun run;
    std::vector<std::string> order;
    const auto step = [&order](const char* name) {
        return [&order, name] { order.push_back(name); };
    };
    run.Add(300, Kind::OnWindow, step("stop"));
    run.Add(0, Kind::OnWindow, step("record"));
    run.Add(300, Kind::Closing, step("quit"));
    run.Add(300, Kind::OnWindow, step("after quit"));
    run.Add(280, Kind::OnWindow, step("unit"));
    run.Start();
    EXPECT_TRUE(order.empty());
    run.WindowReady();
    EXPECT_EQ(order, std::vector<std::string>{"record"});
    ASSERT_TRUE(WaitUntil([&] { return order.size() >= 4; }));
    Pump(100);
    EXPECT_EQ(order, (std::vector<std::string>{"record", "unit", "stop", "quit"}));
}

// A start-up message box runs its own event loop before the window is ready: closing
// runs on time there, and the steps that waited for the window are dropped with it.
TEST(UnattendedRunTest, ClosingRunsWhileTheWindowIsBuilt) {
    UnattendedRun run;
    std::vector<std::string> order;
    run.Add(0, Kind::OnWindow, [&] { order.push_back("record"); });
    run.Add(50, Kind::OnWindow, [&] { order.push_back("unit"); });
    run.Add(100, Kind::Closing, [&] { order.push_back("quit"); });
    run.Start();
    ASSERT_TRUE(WaitUntil([&] { return !order.empty(); }));
    run.WindowReady();
    Pump(100);
    EXPECT_EQ(order, std::vector<std::string>{"quit"});
}

TEST(UnattendedRunTest, CancelDropsEveryStep) {
    UnattendedRun run;
    int ran = 0;
    run.Add(0, Kind::OnWindow, [&] { ++ran; });
    run.Add(20, Kind::Closing, [&] { ++ran; });
    run.Start();
    run.Cancel();
    run.WindowReady();
    Pump(100);
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace velmora::test
