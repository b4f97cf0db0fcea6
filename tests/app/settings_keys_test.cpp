// The table of settings keys: what a reader gets for absent, broken and out-of-range
// values, and that README.md shows every key of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "app/ini_file.h"
#include "app/settings_keys.h"

namespace velmora {
namespace {

// Gives each test its own temporary directory, removed with the fixture. The settings file doesn't
// exist until a test writes it.
class SettingsKeysTest : public ::testing::Test {
  protected:
    // Returns void because ASSERT_TRUE needs it. The file is closed on return, so a reader opened
    // next finds the whole text.
    void Write(const QByteArray& text) {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QTemporaryDir dir_;
    // Must stay below dir_: members are initialised in order, and this one asks dir_ for its path.
    QString path_ = dir_.filePath("Config.ini");
};

TEST_F(SettingsKeysTest, AbsentAndBrokenValuesGiveTheDefaults) {
    Write("[Config]\nBAUD=fast\nPARITY=\nLANGUAGE=\nMODEL=VT5300\n");
    const CIniFile settings(path_);
    // BAUD is not a number and PARITY is empty; both read as 0. PROTOCOL and COM are absent and
    // read as 1.
    EXPECT_EQ(ReadSetting(settings, kBaudSetting), 0);
    EXPECT_EQ(ReadSetting(settings, kParitySetting), 0);
    EXPECT_EQ(ReadSetting(settings, kProtocolSetting), 1);
    EXPECT_EQ(ReadSetting(settings, kComSetting), 1);
    EXPECT_EQ(ReadTextSetting(settings, kLanguageSetting), "EN");
    EXPECT_EQ(ReadTextSetting(settings, kModelSetting), "VT5300");
    EXPECT_EQ(ReadTextSetting(settings, kLinkSetting), "");
}

TEST_F(SettingsKeysTest, RangesAreThoseOfTheLists) {
    const struct {
        const SettingKey& key;
        int first;
        int last;
    } cases[] = {{kProtocolSetting, 0, 2},
                 {kBaudSetting, 0, 6},
                 {kParitySetting, 0, 2},
                 {kComSetting, 0, 199}};  // 0: no port chosen yet
    // Both ends of a range are inside it: for BAUD, 0 and 6 pass while -1 and 7 fail. The two
    // defaults must pass as well, or a reader could be handed a value the range check rejects.
    for (const auto& c : cases) {
        EXPECT_TRUE(InRange(c.key, c.first)) << c.key.name;
        EXPECT_TRUE(InRange(c.key, c.last)) << c.key.name;
        EXPECT_FALSE(InRange(c.key, c.first - 1)) << c.key.name;
        EXPECT_FALSE(InRange(c.key, c.last + 1)) << c.key.name;
        EXPECT_TRUE(InRange(c.key, c.key.absentInt)) << c.key.name;
        EXPECT_TRUE(InRange(c.key, c.key.newFileInt)) << c.key.name;
    }
}

TEST_F(SettingsKeysTest, WritesGoToTheKeysSection) {
    CIniFile settings(path_);
    ASSERT_TRUE(WriteSetting(settings, kBaudSetting, 4));
    ASSERT_TRUE(
        settings.SetString(PortSettingName(3), "/dev/ttyUSB0", QLatin1String(kPortsSection)));
    // These two bytes are not valid UTF-8, so the comparison below shows that they reach the file
    // unconverted.
    ASSERT_TRUE(WriteSettingBytes(settings, kPathSetting, "/srv/\xB2\xE2"));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the whole file, so the order of sections and keys counts, as does any extra line.
    EXPECT_EQ(file.readAll().toStdString(),
              "[Config]\nBAUD=4\nPATH=/srv/\xB2\xE2\n[Ports]\nCOM3=/dev/ttyUSB0\n");
}

// README.md is where people (and the demo's script) look the keys up.
TEST(SettingsKeysReadmeTest, EveryKeyIsDocumented) {
    QFile readme(QStringLiteral(VELMORA_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const std::string text = readme.readAll().toStdString();
    for (const SettingKey& key : kSettingKeys) {
        // Looks for the start of a table row, spaces and backquotes included; for the baud rate
        // that is "| `Config` | `BAUD` |".
        const std::string row = std::string("| `") + key.section + "` | `" + key.name + "` |";
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
}

}  // namespace
}  // namespace velmora
