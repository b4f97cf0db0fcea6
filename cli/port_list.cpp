#include "port_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/ini_file.h"
#include "app/settings_keys.h"
#include "serial/port_numbering.h"

namespace velmora {

std::vector<std::string> WindowPorts(const std::string& settingsPath) {
    const CIniFile settings(QString::fromStdString(settingsPath));
    const std::map<QString, QString> section = settings.Section(QLatin1String(kPortsSection));
    // Only read: the window keeps the numbering.
    std::vector<std::string> ports;
    for (const PortEntry& entry : ListSerialPorts(section, SystemSerialDevices(), {})) {
        ports.push_back(entry.path.toStdString());
    }
    return ports;
}

std::string WindowSettingsPath() {
    // The staged tree: bin/ beside config/.
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath())
                                      .absoluteFilePath(QStringLiteral("../config/Config.ini"));
    if (QFileInfo(besideProgram).isFile()) {
        return besideProgram.toStdString();
    }
    // An installed copy: the tree the launcher gives every user.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.startsWith(QLatin1Char('/'))) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return (dataHome + QStringLiteral("/velmora/config/Config.ini")).toStdString();
}

}  // namespace velmora
