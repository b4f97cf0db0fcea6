#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include "app/velmora_app.h"

namespace velmora {
namespace {

// The renderings embedded in the program, every size a desktop asks for, and the drawing
// itself in them (rounded corners see-through, the deep blue tile inside).
TEST(ApplicationIcon, EmbedsEveryRenderingOfTheMark) {
    const QIcon icon = ApplicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size << " px missing";
    }
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(large.size(), QSize(256, 256));
    EXPECT_EQ(large.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(large.pixelColor(30, 128), QColor(0x16, 0x32, 0x4F));
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
