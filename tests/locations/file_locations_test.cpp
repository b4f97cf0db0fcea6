/*
 * Checks how LocateFiles turns the program path, working folder, home and XDG values into folders,
 * and how the settings file to read is picked from them. The tests start from the fixture's
 * installed program and change single inputs. Some answers also depend on what exists on disk,
 * such as a skin or a Config.ini, so those tests write the files before they ask.
 */
#include <QDir>

#include "location_fixture.h"

namespace velmora::test {
namespace {

// A program without the installed shared folder beside its bin/ runs in its tree: the
// layout of the staged tree, which the tests and ./run.sh rely on.
TEST_F(LocationTest, AProgramOutsideAnInstallationKeepsItsTree) {
    Write(QStringLiteral("stage/bin/velmora"), "program");
    LocationInputs inputs = Installed();
    // Program, working folder and XDG value lie in three different places, so each expected path
    // shows its source: settings and pictures come from beside work/bin, data from beside
    // stage/bin, and nothing from xdg.
    inputs.programFilePath = Path(QStringLiteral("stage/bin/velmora"));
    inputs.workingDir = Path(QStringLiteral("work/bin"));
    inputs.xdgConfigHome = Path(QStringLiteral("xdg"));
    const FileLocations locations = LocateFiles(inputs);
    EXPECT_FALSE(locations.installed);
    // Cleaning makes the comparison independent of spelling: work/bin/../config and work/config
    // are then equal.
    EXPECT_EQ(QDir::cleanPath(locations.configDir), Path(QStringLiteral("work/config")));
    EXPECT_EQ(locations.skinDir, locations.configDir);
    EXPECT_EQ(QDir::cleanPath(locations.pictureDir), Path(QStringLiteral("work/picture")));
    EXPECT_EQ(locations.dataDir, Path(QStringLiteral("stage/data")));
    EXPECT_EQ(QDir::cleanPath(SettingsFilePath(locations)),
              Path(QStringLiteral("work/config/Config.ini")));
}

TEST_F(LocationTest, InstalledSettingsFollowXdgConfigHomeAndFilesGoToTheUsersFolder) {
    struct Case {
        const char* xdgConfigHome;  // relative to the temporary folder when not empty
        const char* configDir;
    };
    const Case cases[] = {
        {"", "home/.config/velmora"},
        {"xdg-config", "xdg-config/velmora"},
    };
    for (const Case& c : cases) {
        LocationInputs inputs = Installed();
        // An empty value stands for a variable that is not set. It must stay empty, since Path
        // would turn it into the temporary folder itself.
        inputs.xdgConfigHome = *c.xdgConfigHome ? Path(QString::fromLatin1(c.xdgConfigHome)) : "";
        const FileLocations locations = LocateFiles(inputs);
        EXPECT_TRUE(locations.installed);
        EXPECT_EQ(locations.configDir, Path(QString::fromLatin1(c.configDir)));
        EXPECT_EQ(locations.skinDir, Path(QStringLiteral("usr/share/velmora")));
        // Data, pictures and the earlier tree are the same in both cases: the configuration
        // variable moves the settings only.
        EXPECT_EQ(locations.dataDir, Path(QStringLiteral("home/Velmora/data")));
        EXPECT_EQ(locations.pictureDir, Path(QStringLiteral("home/Velmora/picture")));
        EXPECT_EQ(locations.earlierTreeDir, Path(QStringLiteral("home/.local/share/velmora")));
    }
}

// The XDG base directory rules: a relative path is ignored.
TEST_F(LocationTest, RelativeXdgVariablesAreIgnored) {
    LocationInputs inputs = Installed();
    inputs.xdgConfigHome = QStringLiteral("relative/config");
    inputs.xdgDataHome = QStringLiteral("relative/data");
    const FileLocations locations = LocateFiles(inputs);
    EXPECT_EQ(locations.configDir, Path(QStringLiteral("home/.config/velmora")));
    EXPECT_EQ(locations.earlierTreeDir, Path(QStringLiteral("home/.local/share/velmora")));
    // An absolute value is followed, which shows that the fallback above came from the relative
    // path and not from the variable being ignored altogether.
    inputs.xdgDataHome = Path(QStringLiteral("data-home"));
    EXPECT_EQ(LocateFiles(inputs).earlierTreeDir, Path(QStringLiteral("data-home/velmora")));
}

TEST_F(LocationTest, AUsersOwnSkinBesideTheSettingsIsPreferred) {
    // The default skin from SetUp exists as well, so this is a real choice between two folders.
    Write(QStringLiteral("home/.config/velmora/skin.qss"), "QWidget { color: red; }\n");
    EXPECT_EQ(InstalledLocations().skinDir, Path(QStringLiteral("home/.config/velmora")));
}

// velmora-cli reads the earlier tree's settings until the window has taken them over.
TEST_F(LocationTest, CliReadsTheEarlierSettingsUntilTheWindowHasItsOwn) {
    // Located once, before either settings file exists, and used for all three questions. The
    // answer still changes with the files, so SettingsFileToRead has to look at the disk on each
    // call: with neither file it is the new path, with the earlier one alone that one, with both
    // the new one again.
    const FileLocations locations = InstalledLocations();
    EXPECT_EQ(SettingsFileToRead(locations), SettingsFilePath(locations));
    Write(QStringLiteral("home/.local/share/velmora/config/Config.ini"), "[Ports]\nCOM1=/dev/x\n");
    EXPECT_EQ(SettingsFileToRead(locations),
              Path(QStringLiteral("home/.local/share/velmora/config/Config.ini")));
    Write(QStringLiteral("home/.config/velmora/Config.ini"), "[Config]\n");
    EXPECT_EQ(SettingsFileToRead(locations), SettingsFilePath(locations));
}

}  // namespace
}  // namespace velmora::test
