// The settings file: every read and write goes to the file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace velmora
