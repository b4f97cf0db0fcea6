#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace velmora {

// A serial device with its COM number.
struct PortEntry {
    int number = 0;
    QString path;
};

// The COM numbers of the serial devices, kept in the "Ports" settings section:
// - a device already listed there keeps its number;
// - /dev/ttyS<k> takes COM<k+1> when that number is free, any other device the lowest
//   free number from 1; each new number is stored at once through `store`;
// - every stored entry whose path exists is listed as well, even when the system does
//   not list it (pseudo-terminals, symbolic links).
// The result is ordered by number.
struct PortNumbering {
    std::map<int, QString> stored;                   // "Ports": number -> path
    std::function<void(int, const QString&)> store;  // writes one new entry
    std::function<bool(const QString&)> exists;      // does a path exist
};
std::vector<PortEntry> NumberPorts(const QStringList& systemDevices, PortNumbering& numbering);

// The serial devices the system lists (Qt SerialPort's list).
QStringList SystemSerialDevices();

// The ports the window lists: the system's devices and the "Ports" section's entries whose
// path exists, numbered as NumberPorts does. `store` (may be empty) writes each new number;
// `numbers` (may be null) gets the numbering in force afterwards.
std::vector<PortEntry> ListSerialPorts(const std::map<QString, QString>& portsSection,
                                       const QStringList& systemDevices,
                                       std::function<void(int, const QString&)> store,
                                       std::map<int, QString>* numbers = nullptr);

// The entries of a "Ports" section that name a device: keys "COM<n>", n from 1 to 199,
// with a path.
std::map<int, QString> StoredPorts(const std::map<QString, QString>& section);

// "COM<n> (<path>)" as shown in the port list.
QString PortEntryText(const PortEntry& entry);

// The port number of a list text: the text after its first three characters, leading
// decimal digits only; 0 when there are none.
int PortNumberOfText(const QString& text);

// The highest port number the list handles (COM1 to COM199).
inline constexpr int kMaxSerialPortNum = 200;

}  // namespace velmora
