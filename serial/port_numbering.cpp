/*
 * Gives serial devices lasting COM numbers and lists them in number order. ListSerialPorts parses
 * the settings section with StoredPorts, then NumberPorts numbers the system's devices and adds
 * stored entries whose path exists. The number table is changed in place on the way and can be
 * handed back to the caller; 0 stands for "no number" throughout.
 */
#include "port_numbering.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <set>

namespace velmora {

std::vector<PortEntry> NumberPorts(const QStringList& systemDevices, PortNumbering& numbering) {
    std::map<int, QString> result;
    // Stored numbers count as taken even when their device is absent, so a device that is
    // unplugged finds its own number again later.
    std::set<int> taken;
    for (const auto& [number, path] : numbering.stored) {
        taken.insert(number);
    }
    auto numberOfStored = [&](const QString& path) {
        for (const auto& [number, storedPath] : numbering.stored) {
            if (storedPath == path) {
                return number;
            }
        }
        return 0;
    };
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
    for (const QString& device : systemDevices) {
        int number = numberOfStored(device);
        if (number == 0) {
            const QRegularExpressionMatch match = ttyS.match(device);
            if (match.hasMatch()) {
                // ttyS4 prefers 5. ttyS199 would prefer 200, which is out of range, so it goes on
                // to the search for the lowest free number, as does a device whose preferred
                // number is taken.
                const int preferred = match.captured(1).toInt() + 1;
                if (preferred < kMaxSerialPortNum && taken.count(preferred) == 0) {
                    number = preferred;
                }
            }
        }
        if (number == 0) {
            for (int candidate = 1; candidate < kMaxSerialPortNum; ++candidate) {
                if (taken.count(candidate) == 0) {
                    number = candidate;
                    break;
                }
            }
            if (number == 0) {
                continue;  // every number is in use
            }
        }
        // The insertion succeeds only for a number that was not taken, so a device that kept its
        // stored number is not written to the settings again.
        if (taken.insert(number).second) {
            numbering.stored[number] = device;
            if (numbering.store) {
                numbering.store(number, device);
            }
        }
        result[number] = device;
    }
    // Runs after the system's devices have their numbers, so it adds only numbers not yet in the
    // result. Without an exists function nothing is added.
    for (const auto& [number, path] : numbering.stored) {
        if (result.count(number) == 0 && number > 0 && number < kMaxSerialPortNum &&
            numbering.exists && numbering.exists(path)) {
            result[number] = path;
        }
    }
    std::vector<PortEntry> entries;
    for (const auto& [number, path] : result) {
        entries.push_back({number, path});
    }
    return entries;
}

QStringList SystemSerialDevices() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices << info.systemLocation();
    }
    return devices;
}

std::vector<PortEntry> ListSerialPorts(const std::map<QString, QString>& portsSection,
                                       const QStringList& systemDevices,
                                       std::function<void(int, const QString&)> store,
                                       std::map<int, QString>* numbers) {
    PortNumbering numbering;
    numbering.stored = StoredPorts(portsSection);
    numbering.store = std::move(store);
    numbering.exists = [](const QString& path) { return QFileInfo::exists(path); };
    std::vector<PortEntry> entries = NumberPorts(systemDevices, numbering);
    // By now NumberPorts has added the new numbers to the table, so the caller gets old and new
    // ones together.
    if (numbers != nullptr) {
        *numbers = std::move(numbering.stored);
    }
    return entries;
}

std::map<int, QString> StoredPorts(const std::map<QString, QString>& section) {
    std::map<int, QString> stored;
    for (const auto& [key, path] : section) {
        const int number = PortNumberOfText(key);
        // PortNumberOfText skips three characters without looking at them, so the prefix is
        // checked here. "COM0", "COM200" and "COMx" are dropped. "COM07" and "COM7" both give 7,
        // and the later one in key order wins.
        if (key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) && number > 0 &&
            number < kMaxSerialPortNum && !path.isEmpty()) {
            stored[number] = path;
        }
    }
    return stored;
}

QString PortEntryText(const PortEntry& entry) {
    return QStringLiteral("COM%1 (%2)").arg(entry.number).arg(entry.path);
}

int PortNumberOfText(const QString& text) {
    int number = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps them out, because
    // subtracting '0' is right for ASCII digits only. "COM12 (/dev/ttyS11)" stops at the space and
    // gives 12.
    for (int i = 3; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        number = number * 10 + (text[i].unicode() - '0');
        // Stops long digit strings before int can overflow: the number is at most 10000009 here,
        // and callers reject it as out of range.
        if (number > 1000000) {
            break;
        }
    }
    return number;
}

}  // namespace velmora
