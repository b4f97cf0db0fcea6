/*
 * Works out every folder the program uses from a few input values. LocateFiles looks for the
 * shared folder relative to the program file and takes either the installed layout or the tree
 * layout from that. The settings path functions then build on its result, so they must get a
 * filled FileLocations.
 */
#include "file_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "record/record_file_path.h"

namespace velmora {

namespace {

// An XDG base directory: the variable when it holds an absolute path, else the default.
QString BaseDir(const QString& variable, const QString& fallback) {
    // An empty or unset variable is not absolute, so it takes the fallback too.
    return QDir::isAbsolutePath(variable) ? QDir::cleanPath(variable) : fallback;
}

}  // namespace

LocationInputs CurrentLocationInputs(const QString& workingDir) {
    LocationInputs inputs;
    // Qt needs the application object to exist before this call.
    inputs.programFilePath = QCoreApplication::applicationFilePath();
    inputs.workingDir = workingDir;
    inputs.home = QDir::homePath();
    inputs.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    inputs.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return inputs;
}

FileLocations LocateFiles(const LocationInputs& inputs) {
    FileLocations locations;
    const QString programDir = QFileInfo(inputs.programFilePath).absolutePath();
    // The macro is a path relative to the program's folder; cleanPath folds its ".." parts, so
    // "/usr/bin/../share" becomes "/usr/share".
    const QString sharedDir =
        QDir::cleanPath(programDir + QLatin1Char('/') + QStringLiteral(VELMORA_SHARED_FROM_BIN));
    locations.installed = QFileInfo(sharedDir).isDir();
    if (!locations.installed) {
        const QDir working(inputs.workingDir);
        locations.configDir = working.absoluteFilePath(QStringLiteral("../config"));
        locations.skinDir = locations.configDir;
        locations.pictureDir = working.absoluteFilePath(QStringLiteral("../picture"));
        locations.dataDir =
            QString::fromStdString(DefaultDataPath(inputs.programFilePath.toStdString()));
        // sharedDir and earlierTreeDir stay empty here, so callers must check installed before
        // using them.
        return locations;
    }
    const QString home = QDir::cleanPath(inputs.home);
    locations.sharedDir = sharedDir;
    locations.configDir = BaseDir(inputs.xdgConfigHome, home + QStringLiteral("/.config")) +
                          QStringLiteral("/velmora");
    // Decided at the time of the call: a skin copied into configDir afterwards is seen only by
    // locating again.
    const bool ownSkin = QFileInfo(locations.configDir + QStringLiteral("/skin.qss")).isFile();
    locations.skinDir = ownSkin ? locations.configDir : sharedDir;
    locations.dataDir = home + QStringLiteral("/Velmora/data");
    locations.pictureDir = home + QStringLiteral("/Velmora/picture");
    locations.earlierTreeDir = BaseDir(inputs.xdgDataHome, home + QStringLiteral("/.local/share")) +
                               QStringLiteral("/velmora");
    return locations;
}

QString SettingsFilePath(const FileLocations& locations) {
    return QDir(locations.configDir).filePath(QStringLiteral("Config.ini"));
}

QString SettingsFileToRead(const FileLocations& locations) {
    const QString settings = SettingsFilePath(locations);
    // Falls back only while the window has no settings file; when neither file exists, the new
    // path is returned.
    if (locations.installed && !QFileInfo::exists(settings)) {
        const QString earlier = locations.earlierTreeDir + QStringLiteral("/config/Config.ini");
        if (QFileInfo(earlier).isFile()) {
            return earlier;
        }
    }
    return settings;
}

}  // namespace velmora
