#pragma once

#include <QString>

namespace velmora {

// What decides where the program's files are: its own file, its working directory and the
// user's environment, as values so that a test can give any of them.
struct LocationInputs {
    QString programFilePath;  // the program file, links resolved
    QString workingDir;       // the window's working directory; velmora-cli gives its own folder
    QString home;
    QString xdgConfigHome;  // as set; ignored unless absolute
    QString xdgDataHome;    // as set; ignored unless absolute
};

// Where the window and velmora-cli find and keep their files.
//
// An installed program lives in <prefix>/bin with its shared files in
// <prefix>/share/velmora/ (the default skin): that folder is what tells it is installed. It keeps
// the settings in
// ${XDG_CONFIG_HOME:-~/.config}/velmora/Config.ini, a skin of the user's own beside them,
// and recordings and pictures in ~/Velmora/data and ~/Velmora/picture.
//
// Any other program runs in a tree of its own (the build's staged tree, a test's tree):
// ../config and ../picture from its working directory, "data" beside its program's folder.
struct FileLocations {
    bool installed = false;
    QString configDir;   // Config.ini
    QString skinDir;     // skin.qss: the user's own in configDir, else the shared one
    QString sharedDir;   // installed: <prefix>/share/velmora; empty in a tree
    QString dataDir;     // the default recording folder (PATH when the settings name none)
    QString pictureDir;  // saved charts
    // Installed: the per-user tree of earlier installed versions, whose launcher kept
    // bin/ (a copy of the program), config/, data/ and picture/ there.
    QString earlierTreeDir;
};

// The inputs of this process: the program file, `workingDir`, HOME and the XDG variables.
LocationInputs CurrentLocationInputs(const QString& workingDir);

FileLocations LocateFiles(const LocationInputs& inputs);

// <configDir>/Config.ini.
QString SettingsFilePath(const FileLocations& locations);

// The settings file velmora-cli reads: the window's; for an installed copy whose window has
// not yet taken over the earlier per-user tree, that tree's settings.
QString SettingsFileToRead(const FileLocations& locations);

}  // namespace velmora
