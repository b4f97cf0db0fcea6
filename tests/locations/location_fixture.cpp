/*
 * Lays out the temporary folder the location tests work in and gives them file helpers. The
 * helpers take paths relative to that folder, so a test names files as they would lie below the
 * system's root.
 */
#include "location_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::test {

void LocationTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    Write(QStringLiteral("usr/bin/velmora"), "program");
    Write(QStringLiteral("usr/share/velmora/skin.qss"), "QWidget { color: black; }\n");
    ASSERT_TRUE(QDir().mkpath(Home()));
}

LocationInputs LocationTest::Installed() const {
    // The XDG fields are not set here; a test that needs them fills them in.
    LocationInputs inputs;
    inputs.programFilePath = Path(QStringLiteral("usr/bin/velmora"));
    inputs.workingDir = Home();
    inputs.home = Home();
    return inputs;
}

void LocationTest::Write(const QString& relative, const QByteArray& contents) const {
    const QString path = Path(relative);
    // Creates missing parent folders, so a test can write at any depth.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray LocationTest::Read(const QString& relative) const {
    QFile file(Path(relative));
    // The marker text keeps a missing file apart from an empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool LocationTest::Exists(const QString& relative) const {
    return QFileInfo::exists(Path(relative));
}

}  // namespace velmora::test
