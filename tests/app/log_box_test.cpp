// The traffic box's 65,535-character rule.
#include <gtest/gtest.h>

#include "app/log_box.h"
#include "ui/traffic_view.h"

namespace velmora {
namespace {

TEST(LogBoxTest, AppendsUntilFullThenStartsOver) {
    TrafficView view;
    LogBox box;
    box.Attach(&view);
    TrafficLog log;
    box.Flush(log);
    EXPECT_EQ(box.Text(), "");  // no traffic: untouched
    const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x18, 0x45, 0xC0};
    log.LogTransmit(frame, sizeof frame);
    box.Flush(log);
    EXPECT_EQ(box.Text(), "Tx: 01 03 00 00 00 18 45 c0 \r\n");
    EXPECT_EQ(view.toPlainText().toStdString(), "Tx: 01 03 00 00 00 18 45 c0 \n");
    EXPECT_TRUE(log.Empty());

    // 65,000 characters in the box and 2,000 pending: only 535 go in; the next flush
    // finds the box full and replaces its text.
    LogBox full;
    TrafficLog big;
    for (int i = 0; i < 2407; ++i) {
        big.LogTransmit(frame, 7);  // 27 characters each
    }
    big.LogByte(0xAA);
    big.LogByte(0xBB);
    big.LogByte(0xCC);
    big.LogLineEnd();
    full.Flush(big);
    ASSERT_EQ(full.Text().size(), 65000u);
    for (int i = 0; i < 74; ++i) {
        big.LogTransmit(frame, 8);  // 30 characters each
    }
    big.LogByte(0x01);
    big.LogByte(0x02);
    big.LogByte(0x03);
    big.LogByte(0x04);
    big.LogByte(0x05);
    big.LogByte(0x06);
    big.LogByte(0x07);
    big.LogByte(0x08);
    big.LogByte(0x09);
    big.LogByte(0x0A);
    big.LogByte(0x0B);
    big.LogByte(0x0C);
    big.LogByte(0x0D);
    big.LogLineEnd();
    ASSERT_EQ(big.Text().size(), 2261u);
    const std::string pending = big.Text();
    full.Flush(big);
    EXPECT_EQ(full.Text().size(), 65535u);
    EXPECT_EQ(full.Text().substr(65000), pending.substr(0, 535));
    big.LogTransmit(frame, sizeof frame);
    full.Flush(big);
    EXPECT_EQ(full.Text(), "Tx: 01 03 00 00 00 18 45 c0 \r\n");
}

}  // namespace
}  // namespace velmora
