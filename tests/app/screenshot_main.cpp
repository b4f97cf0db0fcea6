#include <gtest/gtest.h>

#include <QApplication>

// The window on the platform the environment names (X11 under Xvfb for the screenshots).
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
