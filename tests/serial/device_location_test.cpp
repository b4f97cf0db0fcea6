// Where a port the user names is looked for, and which open failures concern the line
// settings rather than the device.
#include <gtest/gtest.h>

#include <QDir>

#include "serial/serial_port.h"

namespace velmora {
namespace {

TEST(DeviceLocationTest, PathsFromTheWorkingFolderAndNamesUnderDev) {
    const QString here = QDir::currentPath();
    const struct {
        const char* given;
        QString location;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"c1/sensor", here + "/c1/sensor"},
        {"./sensor", here + "/sensor"},
        {"../sensor", QDir::cleanPath(here + "/../sensor")},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceLocation(QString::fromUtf8(c.given)), c.location) << c.given;
    }
}

TEST(DeviceLocationTest, OnlySettingFailuresLeaveOtherSettingsToTry) {
    EXPECT_TRUE(IsLineSettingError(QSerialPort::UnsupportedOperationError));
    EXPECT_TRUE(IsLineSettingError(QSerialPort::UnknownError));
    EXPECT_FALSE(IsLineSettingError(QSerialPort::DeviceNotFoundError));
    EXPECT_FALSE(IsLineSettingError(QSerialPort::PermissionError));
    EXPECT_FALSE(IsLineSettingError(QSerialPort::ResourceError));
}

}  // namespace
}  // namespace velmora
