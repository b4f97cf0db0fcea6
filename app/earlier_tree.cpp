/*
 * Carries a user's earlier per-user tree over to the current locations, step by step, collecting
 * one message per outcome. The existence of the new settings file is the marker that the work is
 * done, so skin, recordings and pictures are handled before that file is renamed into place. A
 * failed folder move or skin copy is only reported, while failing to create the config folder or
 * to place the settings ends the run early. The old program copy goes last.
 */
#include "earlier_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/ini_file.h"

namespace velmora {

namespace {

bool SameContents(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    // An unreadable or absent file counts as different, so a skin with no shared counterpart is
    // still kept.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) {
        return false;
    }
    return first.size() == second.size() && first.readAll() == second.readAll();
}

// Moves the folder `from` to `to` in one rename; true when it moved.
bool MoveFolder(const QString& from, const QString& to, const QString& what, QStringList& said) {
    if (!QFileInfo(from).isDir()) {
        return false;
    }
    // Checked first because rename() on POSIX systems silently replaces an empty target folder.
    if (QFileInfo::exists(to)) {
        said << QStringLiteral("%1 stay in %2: %3 exists already").arg(what, from, to);
        return false;
    }
    const QString parent = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(parent)) {
        said << QStringLiteral("%1 stay in %2: cannot create %3").arg(what, from, parent);
        return false;
    }
    // rename() fails across file systems instead of copying, so a folder is never left half moved.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        said << QStringLiteral("%1 stay in %2: cannot move them to %3 (%4)")
                    .arg(what, from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    said << QStringLiteral("%1 moved from %2 to %3").arg(what, from, to);
    return true;
}

}  // namespace

QStringList TakeOverEarlierTree(const FileLocations& locations) {
    const QString settingsPath = SettingsFilePath(locations);
    const QString tree = locations.earlierTreeDir;
    const QString earlierSettings = tree + QStringLiteral("/config/Config.ini");
    if (!locations.installed || QFileInfo::exists(settingsPath) ||
        !QFileInfo(earlierSettings).isFile()) {
        return {};
    }
    QStringList said;
    if (!QDir().mkpath(locations.configDir)) {
        said << QStringLiteral("cannot create %1; the settings in %2 are not taken over")
                    .arg(locations.configDir, earlierSettings);
        return said;
    }

    const QString earlierSkin = tree + QStringLiteral("/config/skin.qss");
    const QString sharedSkin = locations.sharedDir + QStringLiteral("/skin.qss");
    const QString ownSkin = locations.configDir + QStringLiteral("/skin.qss");
    // A skin already in the config folder wins, including one copied by a start that was cut
    // short.
    if (QFileInfo(earlierSkin).isFile() && !SameContents(earlierSkin, sharedSkin) &&
        !QFileInfo::exists(ownSkin)) {
        if (QFile::copy(earlierSkin, ownSkin)) {
            said << QStringLiteral("your skin is kept as %1").arg(ownSkin);
        } else {
            said << QStringLiteral("your skin %1 could not be copied to %2")
                        .arg(earlierSkin, ownSkin);
        }
    }

    const QString earlierData = tree + QStringLiteral("/data");
    // The result is not needed: the PATH step below looks at the disk instead, which also covers a
    // move made by a previous start.
    MoveFolder(earlierData, locations.dataDir, QStringLiteral("recordings"), said);
    MoveFolder(tree + QStringLiteral("/picture"), locations.pictureDir, QStringLiteral("pictures"),
               said);

    // The copy is completed beside the settings file and then renamed into place.
    const QString copy = settingsPath + QStringLiteral(".earlier");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted start would block the
    // copy.
    QFile::remove(copy);
    if (!QFile::copy(earlierSettings, copy)) {
        said << QStringLiteral("cannot copy the settings %1 to %2").arg(earlierSettings, copy);
        return said;
    }
    // PATH follows the recordings once their earlier folder is gone (moved now or at a
    // start that was cut short).
    CIniFile settings(copy);
    const QString path = settings.GetString(QStringLiteral("PATH"));
    // Cleaning both sides lets "/x/data/" match "/x/data". A PATH naming some other folder is left
    // as the user set it.
    if (QDir::cleanPath(path) == QDir::cleanPath(earlierData) && !QFileInfo::exists(earlierData) &&
        !settings.SetString(QStringLiteral("PATH"), locations.dataDir)) {
        said << QStringLiteral("cannot point PATH at %1 in %2").arg(locations.dataDir, copy);
    }
    // QFile::rename does not overwrite either, so settings that appeared in the meantime are kept.
    if (!QFile::rename(copy, settingsPath)) {
        QFile::remove(copy);
        said << QStringLiteral("cannot move the settings to %1").arg(settingsPath);
        return said;
    }
    said
        << QStringLiteral("settings taken over from %1 into %2").arg(earlierSettings, settingsPath);

    const QString programCopy = tree + QStringLiteral("/bin/velmora");
    const QFileInfo program(programCopy);
    // isFile() follows links, hence the separate test that leaves a linked program alone.
    if (program.isFile() && !program.isSymLink()) {
        if (QFile::remove(programCopy)) {
            // rmdir removes only an empty folder, so other files in bin/ survive.
            QDir().rmdir(tree + QStringLiteral("/bin"));
            said << QStringLiteral("the program copy %1 is removed").arg(programCopy);
        } else {
            said << QStringLiteral("the program copy %1 could not be removed").arg(programCopy);
        }
    }
    return said;
}

}  // namespace velmora
