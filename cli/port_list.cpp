#include "port_list.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/file_locations.h"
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
    // The window's rule, seen from bin/ of a tree: ../config from the program's own folder.
    const FileLocations locations =
        LocateFiles(CurrentLocationInputs(QCoreApplication::applicationDirPath()));
    return SettingsFileToRead(locations).toStdString();
}

}  // namespace velmora
