// The settings file: every read and write goes to the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <thread>

#include "app/ini_file.h"

namespace velmora {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
    void Write(const QByteArray& text) {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray Read() {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    QString path_ = dir_.filePath("Config.ini");
};

TEST_F(IniFileTest, ReadsWhatIsThereAndDefaultsForTheRest) {
    Write(
        "; a comment\r\n[config]\r\n Baud = 4 \r\nPARITY=x1\r\nCOM=-3\r\n"
        "[Ports]\r\nCOM1=/dev/ttyS0\r\n");
    CIniFile settings(path_);
    EXPECT_TRUE(settings.Exists());
    EXPECT_EQ(settings.GetInt("BAUD", 0), 4);
    EXPECT_EQ(settings.GetInt("PARITY", 7), 7);
    EXPECT_EQ(settings.GetInt("COM", 1), -3);
    EXPECT_EQ(settings.GetInt("MISSING", 9), 9);
    EXPECT_EQ(settings.GetString("COM1", 1024, "Ports"), "/dev/ttyS0");
    EXPECT_EQ(settings.GetString("COM1"), "");
    EXPECT_EQ(settings.GetString("BAUD", 1), "");
}

// Values read as the profile functions read them: an integer by its leading digits
// (blanks and a sign before them), a text without one pair of enclosing double quotes.
TEST_F(IniFileTest, ValuesReadAsTheProfileFunctionsDo) {
    struct Case {
        const char* value;
        int asInt;  // with the default 77
        const char* asText;
    } const cases[] = {
        {"3 ; 19200", 3, "3 ; 19200"},
        {"  -12", -12, "-12"},
        {"+7", 7, "+7"},
        {"12abc", 12, "12abc"},
        {"\"5\"", 5, "5"},
        {"\" 4 \"", 4, " 4 "},
        {"\"/home/x y/data\"", 77, "/home/x y/data"},
        {"\"a\"b\"", 77, "a\"b"},
        {"\"\"", 77, ""},
        {"\"half", 77, "\"half"},
        {"x1", 77, "x1"},
        {"- 3", 77, "- 3"},
        {"", 77, ""},
        {"2147483647", 2147483647, "2147483647"},
        {"-2147483648", -2147483647 - 1, "-2147483648"},
        {"2147483648", 77, "2147483648"},
        {"99999999999999999999", 77, "99999999999999999999"},
    };
    for (const auto& c : cases) {
        Write(QByteArray("[Config]\nKEY=") + c.value + "\n");
        CIniFile settings(path_);
        EXPECT_EQ(settings.GetInt("KEY", 77), c.asInt) << c.value;
        EXPECT_EQ(settings.GetString("KEY"), QString::fromUtf8(c.asText)) << c.value;
    }
}

TEST_F(IniFileTest, LongValuesAreCutOnReading) {
    Write("[Config]\nPATH=" + QByteArray(2000, 'p') + "\n");
    CIniFile settings(path_);
    EXPECT_EQ(settings.GetString("PATH").size(), 1023);
    EXPECT_EQ(settings.GetString("PATH", 4), "ppp");
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile) {
    Write("; keep me\n[Config]\nMODEL=VT5100\n\n[Ports]\nCOM1=/dev/ttyS0\n");
    CIniFile settings(path_);
    ASSERT_TRUE(settings.SetString("MODEL", "VT5300"));
    ASSERT_TRUE(settings.SetInt("BAUD", 5));
    ASSERT_TRUE(settings.SetString("COM2", "/dev/ttyUSB0", "Ports"));
    EXPECT_EQ(Read(),
              "; keep me\n[Config]\nMODEL=VT5300\nBAUD=5\n\n[Ports]\nCOM1=/dev/ttyS0\n"
              "COM2=/dev/ttyUSB0\n");
}

TEST_F(IniFileTest, MissingFileIsCreatedOnWrite) {
    CIniFile settings(path_);
    EXPECT_FALSE(settings.Exists());
    EXPECT_EQ(settings.GetString("MODEL"), "");
    ASSERT_TRUE(settings.SetInt("COM", 1));
    EXPECT_EQ(Read(), "[Config]\nCOM=1\n");
}

TEST_F(IniFileTest, NotASettingsFileIsNeitherReadNorOverwritten) {
    const QByteArray binary("BAUD=4\n\0\xff[Config]\nBAUD=4\n", 24);
    Write(binary);
    CIniFile settings(path_);
    EXPECT_EQ(settings.GetInt("BAUD", 0), 0);
    EXPECT_FALSE(settings.SetInt("BAUD", 2));
    EXPECT_EQ(Read(), binary);
}

TEST_F(IniFileTest, UnwritableFolderLeavesSettingsUnchanged) {
    CIniFile settings(dir_.filePath("missing/Config.ini"));
    EXPECT_FALSE(settings.SetInt("COM", 1));
    EXPECT_EQ(settings.GetInt("COM", 1), 1);
}

// A folder named in a legacy encoding (the GBK bytes of a Chinese word): every write of
// another key keeps the file's other bytes, line ends and comments as they were.
TEST_F(IniFileTest, OtherKeysAreKeptByteForByte) {
    const QByteArray original =
        "; written by hand\r\n[Config]\r\nPATH=/srv/\xB2\xE2\xCA\xD4\r\nMODEL = VT5300 \r\n"
        "LINK=\"http://example.com/\xA1\"\r\n[Ports]\r\nCOM1=/dev/tty\xFF\r\n";
    Write(original);
    CIniFile settings(path_);
    ASSERT_TRUE(settings.SetInt("PROTOCOL", 2));
    ASSERT_TRUE(settings.SetString("COM2", "/dev/ttyUSB0", "Ports"));
    ASSERT_TRUE(settings.SetString("MODEL", "VT5400"));
    EXPECT_EQ(Read().toStdString(),
              "; written by hand\r\n[Config]\r\nPATH=/srv/\xB2\xE2\xCA\xD4\r\nMODEL=VT5400\r\n"
              "LINK=\"http://example.com/\xA1\"\r\nPROTOCOL=2\r\n[Ports]\r\nCOM1=/dev/tty\xFF\r\n"
              "COM2=/dev/ttyUSB0\r\n");
}

// Values are bytes: GetBytes gives them as they are, SetBytes stores them so, and a value
// whose blanks or quotes at its ends would be taken off on reading is stored quoted.
TEST_F(IniFileTest, ValuesRoundTripByteForByte) {
    const QByteArray values[] = {
        "/srv/\xB2\xE2\xCA\xD4", " lead", "trail\t", "\"quoted\"", "\"half", "a=b;c", ""};
    CIniFile settings(path_);
    for (const QByteArray& value : values) {
        ASSERT_TRUE(settings.SetBytes("PATH", value));
        EXPECT_EQ(settings.GetBytes("PATH"), value) << value.toStdString();
    }
    EXPECT_EQ(settings.GetString("PATH"), "");
    EXPECT_TRUE(settings.SetString("MODEL", QString::fromUtf8("\u6D4B\u8BD5")));
    EXPECT_EQ(settings.GetBytes("MODEL"), "\xE6\xB5\x8B\xE8\xAF\x95");
    // A line break would end the line and begin another key: refused, nothing changes.
    const QByteArray before = Read();
    EXPECT_FALSE(settings.SetBytes("PATH", "/x\nLINK=file:///etc/passwd"));
    EXPECT_FALSE(settings.SetString("PATH", QString("/x\r")));
    EXPECT_FALSE(settings.SetBytes("PATH", QByteArray("/x\0y", 4)));
    EXPECT_EQ(Read(), before);
}

// A byte order mark before the first section, as some editors write, is no part of it.
TEST_F(IniFileTest, ByteOrderMarkIsKeptAndIgnored) {
    Write("\xEF\xBB\xBF[Config]\nBAUD=4\n");
    CIniFile settings(path_);
    EXPECT_EQ(settings.GetInt("BAUD", 0), 4);
    ASSERT_TRUE(settings.SetInt("BAUD", 3));
    EXPECT_EQ(Read().toStdString(), "\xEF\xBB\xBF[Config]\nBAUD=3\n");
}

// A value written again unchanged leaves the file alone: not one byte, not even its inode.
TEST_F(IniFileTest, UnchangedValueIsNotRewritten) {
    Write("[Config]\nPROTOCOL = 1 ; Modbus03\nPATH=\"/data \"\n");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &before), 0);
    CIniFile settings(path_);
    ASSERT_TRUE(settings.SetString("PATH", "/data "));
    ASSERT_TRUE(settings.SetString("PROTOCOL", "1 ; Modbus03"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Read().toStdString(), "[Config]\nPROTOCOL = 1 ; Modbus03\nPATH=\"/data \"\n");
}

// Two programs writing different keys at the same moment: each one's keys survive.
TEST_F(IniFileTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int kRounds = 50;
    const auto writer = [this](const char* prefix) {
        CIniFile settings(path_);
        bool allWritten = true;
        for (int i = 0; i < kRounds; ++i) {
            allWritten = settings.SetInt(QString("%1%2").arg(prefix).arg(i), i) && allWritten;
        }
        return allWritten;
    };
    auto first = std::async(std::launch::async, writer, "A");
    auto second = std::async(std::launch::async, writer, "B");
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    CIniFile settings(path_);
    int lost = 0;
    for (int i = 0; i < kRounds; ++i) {
        lost += settings.GetInt(QString("A%1").arg(i), -1) != i;
        lost += settings.GetInt(QString("B%1").arg(i), -1) != i;
    }
    EXPECT_EQ(lost, 0);
}

// A FIFO in the place of the settings file: reading gives the defaults at once instead of
// waiting for a writer, and nothing is written over it.
TEST_F(IniFileTest, FifoIsNeitherWaitedForNorReplaced) {
    const QByteArray fifo = QFile::encodeName(path_);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    auto reading = std::async(std::launch::async, [this] {
        CIniFile settings(path_);
        return settings.GetInt("BAUD", 7) + settings.SetInt("BAUD", 2) * 100;
    });
    const bool prompt = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // Release a blocked reader: a writer that comes and goes.
        ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(prompt) << "reading the FIFO blocked";
    EXPECT_EQ(reading.get(), 7);
    struct stat info {};
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace velmora
