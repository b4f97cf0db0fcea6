#include "port_list.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

#include "app/file_locations.h"
#include "serial/port_numbering.h"

namespace velmora {

std::vector<std::string> WindowPorts(const std::string& settingsPath) {
    PortNumbering numbering;
    if (QFileInfo(QString::fromStdString(settingsPath)).isFile()) {
        QSettings settings(QString::fromStdString(settingsPath), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Ports"));
        std::map<QString, QString> section;
        for (const QString& key : settings.childKeys()) {
            section[key] = settings.value(key).toString();
        }
        numbering.stored = StoredPorts(section);
    }
    numbering.exists = [](const QString& path) { return QFileInfo::exists(path); };
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices << info.systemLocation();
    }
    std::vector<std::string> ports;
    for (const PortEntry& entry : NumberPorts(devices, numbering)) {
        ports.push_back(entry.path.toStdString());
    }
    return ports;
}

std::string WindowSettingsPath() {
    // The window's rule, seen from bin/ of a tree: ../config from the program's own folder.
    const FileLocations locations =
        LocateFiles(CurrentLocationInputs(QCoreApplication::applicationDirPath()));
    return SettingsFileToRead(locations).toStdString();
}

}  // namespace velmora
