#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "app/file_locations.h"

namespace velmora::test {

// A temporary folder holding an installed copy (usr/bin/velmora beside usr/share/velmora/
// with the default skin) and a user's home.
class LocationTest : public ::testing::Test {
  protected:
    void SetUp() override;

    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    QString Home() const { return Path(QStringLiteral("home")); }
    // The inputs of the installed program started in the home folder.
    LocationInputs Installed() const;
    FileLocations InstalledLocations() const { return LocateFiles(Installed()); }

    void Write(const QString& relative, const QByteArray& contents) const;
    QByteArray Read(const QString& relative) const;
    bool Exists(const QString& relative) const;

    QTemporaryDir dir_;
};

}  // namespace velmora::test
