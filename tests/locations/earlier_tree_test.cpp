/*
 * Checks that TakeOverEarlierTree brings settings, recordings, pictures and a changed skin from a
 * tree under home/.local/share/velmora to the places an installed program uses. The fixture adds
 * such a tree to the installed copy made by its base class. The tests alter the old tree, the new
 * places or the program path, run the takeover, and then look at the files on disk and read single
 * settings back from the new Config.ini.
 */
#include "app/earlier_tree.h"

#include <QDir>
#include <QFile>

#include "app/ini_file.h"
#include "location_fixture.h"

namespace velmora::test {
namespace {

// The earlier launcher's tree of a user who recorded, saved a picture and changed the skin.
class EarlierTreeTest : public LocationTest {
  protected:
    // The base class goes first: it makes the temporary folder usable and writes the default skin,
    // which one test compares with.
    void SetUp() override {
        LocationTest::SetUp();
        Write(kTree + "bin/velmora", "program copy");
        // PATH is absolute and names the tree's own data folder, so it would point nowhere if the
        // recordings moved and the setting did not follow.
        Write(kTree + "config/Config.ini",
              "[Config]\nMODEL=VT5400\nLANGUAGE=CH\nPATH=" + Path(kTree + "data").toUtf8() +
                  "\n[Ports]\nCOM3=/dev/ttyUSB0\n");
        Write(kTree + "config/skin.qss", "QWidget { color: green; }\n");
        Write(kTree + "data/VT5400_20260101120000.csv", "xAcc,yAcc\r\n1,2\r\n");
        Write(kTree + "picture/VT5400_Wave_shape_20260101120000.png", "png");
    }

    // Opens the settings file anew for each call, because the tests rewrite it between two
    // readings.
    QString Setting(const QString& key, const QString& section = QStringLiteral("Config")) const {
        return CIniFile(Path(QStringLiteral("home/.config/velmora/Config.ini")))
            .GetString(key, CIniFile::kValueCapacity, section);
    }

    // Ends in a slash because the tests append names with a plain +.
    const QString kTree = QStringLiteral("home/.local/share/velmora/");
};

TEST_F(EarlierTreeTest, SettingsAndFilesAreTakenOverOnceAndNothingIsLost) {
    const QStringList said = TakeOverEarlierTree(InstalledLocations());
    EXPECT_TRUE(said.filter(QStringLiteral("settings taken over")).size() == 1)
        << said.join('\n').toStdString();

    EXPECT_EQ(Setting(QStringLiteral("MODEL")), "VT5400");
    EXPECT_EQ(Setting(QStringLiteral("LANGUAGE")), "CH");
    EXPECT_EQ(Setting(QStringLiteral("COM3"), QStringLiteral("Ports")), "/dev/ttyUSB0");
    // PATH named the old tree's data folder before the call; it has to change together with the
    // move checked below.
    EXPECT_EQ(Setting(QStringLiteral("PATH")), Path(QStringLiteral("home/Velmora/data")));
    EXPECT_EQ(Read(QStringLiteral("home/Velmora/data/VT5400_20260101120000.csv")),
              "xAcc,yAcc\r\n1,2\r\n");
    EXPECT_EQ(Read(QStringLiteral("home/Velmora/picture/VT5400_Wave_shape_20260101120000.png")),
              "png");
    EXPECT_EQ(Read(QStringLiteral("home/.config/velmora/skin.qss")), "QWidget { color: green; }\n");
    EXPECT_FALSE(Exists(kTree + "bin/velmora"));
    EXPECT_FALSE(Exists(kTree + "data"));
    EXPECT_FALSE(Exists(QStringLiteral("home/.config/velmora/Config.ini.earlier")));

    // Once: the settings the window now has are its own.
    Write(QStringLiteral("home/.config/velmora/Config.ini"), "[Config]\nMODEL=VT5100\n");
    // The old MODEL was VT5400 and the file now says VT5100. A second takeover would bring VT5400
    // back, so both the empty message list and the kept value are checked.
    EXPECT_TRUE(TakeOverEarlierTree(InstalledLocations()).isEmpty());
    EXPECT_EQ(Setting(QStringLiteral("MODEL")), "VT5100");
}

// Recordings that cannot move stay where they are, and the settings keep pointing at them.
TEST_F(EarlierTreeTest, RecordingsStayWhenTheDataFolderExists) {
    // This one file makes the target data folder exist, which blocks the move of the old one. The
    // picture folder has no such obstacle and is still moved, so one blocked folder must not hold
    // up the other.
    Write(QStringLiteral("home/Velmora/data/mine.csv"), "mine");
    const QStringList said = TakeOverEarlierTree(InstalledLocations());
    EXPECT_EQ(said.filter(QStringLiteral("recordings stay in")).size(), 1)
        << said.join('\n').toStdString();
    EXPECT_EQ(Setting(QStringLiteral("PATH")), Path(kTree + "data"));
    EXPECT_TRUE(Exists(kTree + "data/VT5400_20260101120000.csv"));
    EXPECT_EQ(Read(QStringLiteral("home/Velmora/data/mine.csv")), "mine");
    EXPECT_TRUE(
        Exists(QStringLiteral("home/Velmora/picture/VT5400_Wave_shape_20260101120000.png")));
}

// A folder the user chose with Browse is kept; an unchanged skin is not copied (the
// installed one stays in use and follows upgrades).
TEST_F(EarlierTreeTest, AChosenFolderAndTheDefaultSkinAreLeftAlone) {
    Write(kTree + "config/Config.ini", "[Config]\nPATH=/srv/vibration\n");
    // Writing the installed skin's exact bytes is what makes this one count as unchanged; the skin
    // from SetUp differs in its colour.
    Write(kTree + "config/skin.qss", Read(QStringLiteral("usr/share/velmora/skin.qss")));
    TakeOverEarlierTree(InstalledLocations());
    EXPECT_EQ(Setting(QStringLiteral("PATH")), "/srv/vibration");
    EXPECT_FALSE(Exists(QStringLiteral("home/.config/velmora/skin.qss")));
    // The tree's recordings move even though PATH names another folder; only the setting is left
    // alone.
    EXPECT_TRUE(Exists(QStringLiteral("home/Velmora/data/VT5400_20260101120000.csv")));
}

// A start cut short after moving the recordings: the next start still points PATH at them.
TEST_F(EarlierTreeTest, PathFollowsRecordingsMovedByAnEarlierStart) {
    // A rename does not create missing parent folders, so home/Velmora has to be there first.
    // Config.ini stays behind with a PATH to the folder that has just gone.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("home/Velmora"))));
    ASSERT_TRUE(QDir().rename(Path(kTree + "data"), Path(QStringLiteral("home/Velmora/data"))));
    TakeOverEarlierTree(InstalledLocations());
    EXPECT_EQ(Setting(QStringLiteral("PATH")), Path(QStringLiteral("home/Velmora/data")));
}

TEST_F(EarlierTreeTest, NothingHappensInATreeOrWithoutEarlierSettings) {
    LocationInputs inputs = Installed();
    // No shared folder lies beside stage/bin, so the program counts as running in its own tree.
    // The old settings still exist at this point, so they cannot be the reason for the empty
    // result.
    inputs.programFilePath = Path(QStringLiteral("stage/bin/velmora"));
    EXPECT_TRUE(TakeOverEarlierTree(LocateFiles(inputs)).isEmpty());
    // Now the program is the installed one and only the old Config.ini is missing. That alone must
    // leave the recordings in place and create no new settings folder.
    ASSERT_TRUE(QFile::remove(Path(kTree + "config/Config.ini")));
    EXPECT_TRUE(TakeOverEarlierTree(InstalledLocations()).isEmpty());
    EXPECT_TRUE(Exists(kTree + "data/VT5400_20260101120000.csv"));
    EXPECT_FALSE(Exists(QStringLiteral("home/.config/velmora")));
}

}  // namespace
}  // namespace velmora::test
