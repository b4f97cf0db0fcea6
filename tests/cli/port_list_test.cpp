// The ports velmora-cli scans without --port: the "Ports" entries of the window's settings
// file, read the window's way and only read.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port_list.h"

namespace velmora {
namespace {

// Matches the whole path string, in UTF-8 as toStdString gives it, so another spelling of the same
// file does not count.
bool Lists(const std::vector<std::string>& ports, const QString& path) {
    return std::find(ports.begin(), ports.end(), path.toStdString()) != ports.end();
}

TEST(PortListTest, PortsEntriesAreReadAsTheWindowReadsThem) {
    QTemporaryDir dir;
    const QString device = dir.filePath("sensor link");
    // The temporary QFile creates the file and closes it at the end of the statement; the entry
    // then names a path that exists.
    QFile(device).open(QIODevice::WriteOnly);
    const QString settingsPath = dir.filePath("Config.ini");
    // The group and key are in lower case, the value is quoted with spaces around the equals sign,
    // and COM=7 stands in another group.
    const QByteArray text = "[Config]\r\nCOM=7\r\n[ports]\r\ncom7 = \"" +
                            QFile::encodeName(device) +
                            "\"\r\nCOM8=" + QFile::encodeName(dir.filePath("gone")) + "\r\n";
    QFile settings(settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(text);
    settings.close();
    const std::vector<std::string> ports = WindowPorts(settingsPath.toStdString());
    EXPECT_TRUE(Lists(ports, device));
    // This path was never created, so its entry must be left out.
    EXPECT_FALSE(Lists(ports, dir.filePath("gone")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), text);
}

// A FIFO in the settings file's place is not waited on.
TEST(PortListTest, FifoSettingsFileIsNotWaitedFor) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("Config.ini"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO for reading can block until a writer appears, so the call gets a thread of
    // its own.
    auto listing = std::async(std::launch::async, [&] { return WindowPorts(fifo.toStdString()); });
    // Taken before the loop below releases a blocked reader, so a late finish still fails the
    // test.
    const bool prompt = listing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The future of std::async waits in its destructor; leaving with the reader still blocked
    // would hang the test.
    while (listing.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        QFile writer(QString::fromLocal8Bit(fifo));  // releases a blocked reader
        writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    EXPECT_TRUE(prompt);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
