// The serial link: port lists, open and close, the saved port, the scan, the connection
// states and the bus address.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSerialPortInfo>

#include "app/control_ids.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "protocol/sensor_commands.h"
#include "serial/port_numbering.h"

namespace velmora {
namespace {

const QString kPortsSection = QStringLiteral("Ports");
const QString kMessageCaption = QStringLiteral("Message");

QString PortKey(int number) {
    return QStringLiteral("COM%1").arg(number);
}

QStringList SystemSerialPorts() {
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        devices << info.systemLocation();
    }
    return devices;
}

int ListIndex(const QComboBox* combo) {
    return combo ? combo->currentIndex() : -1;
}

}  // namespace

void CVelmoraDlg::FillPortParameterLists() {
    for (int id : {kCtlBaud, kCtlDeviceBaud}) {
        if (QComboBox* combo = Combo(id)) {
            combo->clear();
            for (int rate : kBaudRates) {
                combo->addItem(QString::number(rate));
            }
            combo->setCurrentIndex(2);
        }
    }
    for (int id : {kCtlParity, kCtlDeviceParity}) {
        if (QComboBox* combo = Combo(id)) {
            combo->clear();
            for (char letter : kParityLetters) {
                combo->addItem(QString(QLatin1Char(letter)));
            }
            combo->setCurrentIndex(0);
        }
    }
    SetControlText(kCtlAddress, QStringLiteral("0"));
    SetControlText(kCtlNewAddress, QStringLiteral("0"));
}

// The numbering of this run, kept in memory: the settings file only carries it to the next
// run, and a file that cannot be read or written must not lose a port the list shows.
QString CVelmoraDlg::DevicePathOfPort(int number) const {
    const auto entry = portPaths_.find(number);
    return entry == portPaths_.end() ? QString() : entry->second;
}

bool CVelmoraDlg::SelectSavedPort() {
    QComboBox* ports = Combo(kCtlPort);
    PortNumbering numbering;
    numbering.stored = StoredPorts(settings_.Section(kPortsSection));
    numbering.store = [this](int number, const QString& path) {
        settings_.SetString(PortKey(number), path, kPortsSection);
    };
    numbering.exists = [](const QString& path) { return QFileInfo::exists(path); };
    const QStringList devices = options_.systemPorts ? options_.systemPorts() : SystemSerialPorts();
    const std::vector<PortEntry> entries = NumberPorts(devices, numbering);
    portPaths_ = numbering.stored;

    if (ports != nullptr) {
        ports->clear();
    }
    portsToScan_ = static_cast<int>(entries.size());
    const int saved = settings_.GetInt(QStringLiteral("COM"), 1);
    if (entries.empty()) {
        if (ports != nullptr) {
            for (int number = 1; number <= 15; ++number) {
                ports->addItem(PortKey(number));
            }
            ports->setCurrentIndex(0);
        }
        return false;
    }
    for (const PortEntry& entry : entries) {
        if (ports != nullptr) {
            ports->addItem(PortEntryText(entry));
        }
    }
    if (ports != nullptr && ports->view() != nullptr) {
        // The entries name the device; the open list shows them whole.
        ports->view()->setMinimumWidth(ports->view()->sizeHintForColumn(0) + 8);
    }
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (ports != nullptr) {
            ports->setCurrentIndex(i);
        }
        if (entries[i].number == saved) {
            return true;
        }
    }
    return false;
}

void CVelmoraDlg::OnOpenClose() {
    openFailedText_ = LoadString(kStrOpenFailed);
    comPort_ = PortNumberOfText(ControlText(kCtlPort));
    const int baudIndex = ListIndex(Combo(kCtlBaud));
    const int parityIndex = ListIndex(Combo(kCtlParity));
    baudRate_ = baudIndex >= 0 && baudIndex < 7 ? kBaudRates[baudIndex] : kBaudRates[2];
    parityLetter_ = parityIndex >= 0 && parityIndex < 3 ? kParityLetters[parityIndex] : 'N';
    if (portOpen_) {
        EnterClosedState();
        return;
    }
    if (OpenPort()) {
        EnterConnectedState();
    } else {
        ShowMessage(openFailedText_, kMessageCaption, QMessageBox::Warning);
    }
}

bool CVelmoraDlg::OpenPort() {
    return serialPort_.OpenPort(DevicePathOfPort(comPort_), baudRate_, parityLetter_);
}

void CVelmoraDlg::OnPortSelected(int) {
    if (!portOpen_) {
        return;
    }
    comPort_ = PortNumberOfText(ControlText(kCtlPort));
    serialPort_.ShutdownPort();
    if (!OpenPort()) {
        EnterClosedState();
        ShowMessage(openFailedText_, kMessageCaption, QMessageBox::Warning);
    }
}

bool CVelmoraDlg::ReopenWithBaud(int baud) {
    baudRate_ = baud;
    return ReopenWithLineSettings();
}

bool CVelmoraDlg::ReopenWithParity(char parity) {
    parityLetter_ = parity;
    return ReopenWithLineSettings();
}

bool CVelmoraDlg::ReopenWithLineSettings() {
    serialPort_.ShutdownPort();
    if (OpenPort()) {
        // The next start opens at the setting that works now.
        StoreBaudAndParity();
        return true;
    }
    // This failure text stays English in both languages.
    EnterClosedState();
    ShowMessage(QStringLiteral("Serial port open failed"), kMessageCaption, QMessageBox::Warning);
    return false;
}

void CVelmoraDlg::OnBaudSelected(int index) {
    if (!portOpen_ || index < 0 || index >= 7) {
        return;
    }
    if (ReopenWithBaud(kBaudRates[index])) {
        SendReadRequest();
    }
}

void CVelmoraDlg::OnParitySelected(int index) {
    if (!portOpen_ || index < 0 || index >= 3) {
        return;
    }
    if (ReopenWithParity(kParityLetters[index])) {
        SendReadRequest();
    }
}

void CVelmoraDlg::EnterConnectedState() {
    ReadBusAddress();
    link_.receiveState = ReceiveState::Idle;
    portOpen_ = true;
    SetControlText(kCtlOpen, LoadString(kStrClose));
    StartTimer(kTimerDisplay);
    drawing_ = true;
    RefreshToolbar();
    StartTimer(kTimerSpectrum);
    rateMeter_.averageRate = false;
    link_.receiveState = ReceiveState::Idle;
    StartTimer(kTimerModeDetect);
    StartTimer(kTimerLogFlush);
}

void CVelmoraDlg::EnterClosedState() {
    serialPort_.ShutdownPort();
    portOpen_ = false;
    SetControlText(kCtlOpen, LoadString(kStrOpen));
    KillTimer(kTimerLogFlush);
    KillTimer(kTimerDisplay);
    KillTimer(kTimerModeDetect);
    FreezeChart();
    PauseWorker();
    pollingActive_ = false;
}

bool CVelmoraDlg::ScanPorts() {
    const int baudIndex = ListIndex(Combo(kCtlBaud));
    const int parityIndex = ListIndex(Combo(kCtlParity));
    baudRate_ = baudIndex >= 0 && baudIndex < 7 ? kBaudRates[baudIndex] : kBaudRates[2];
    parityLetter_ = parityIndex >= 0 && parityIndex < 3 ? kParityLetters[parityIndex] : 'N';
    QComboBox* ports = Combo(kCtlPort);
    while (portsToScan_ > 0) {
        --portsToScan_;
        if (ports != nullptr) {
            ports->setCurrentIndex(portsToScan_);
        }
        comPort_ = PortNumberOfText(ControlText(kCtlPort));
        if (OpenPort()) {
            EnterConnectedState();
            return true;
        }
    }
    return false;
}

// A text that is not one to three decimal digits up to 255 is no address: the address
// in use stays, and the field is marked.
void CVelmoraDlg::ReadBusAddress() {
    addressText_ = ControlText(kCtlAddress);
    if (const auto address = ParseAddressText(addressText_.toStdString())) {
        shared_.busAddress = *address;
    }
    ShowAddressValidity(addressText_);
}

void CVelmoraDlg::ShowAddressValidity(const QString& text) {
    if (auto* mark = qobject_cast<QLabel*>(Control(kCtlAddressInvalid))) {
        mark->setVisible(!ParseAddressText(text.toStdString()).has_value());
    }
}

void CVelmoraDlg::OnSerialChunk(const QByteArray& bytes) {
    const RxChunkInfo info{comPort_, static_cast<int>(bytes.size())};
    const int message = shared_.protocolIndex == kTazu68 ? kRx68Chunk : kModbusRxChunk;
    HandleChunkMessage(message, reinterpret_cast<const uint8_t*>(bytes.constData()), info);
}

// The device went away while open: the connection closes the orderly way and the user
// is told once. Opening again works as soon as the device is back.
void CVelmoraDlg::OnPortLost(const QString& devicePath, const QString& reason) {
    if (!portOpen_ || closing_) {
        return;
    }
    EnterClosedState();
    const QString port = QStringLiteral("COM%1 (%2)").arg(comPort_).arg(devicePath);
    PostMessageBox(
        QCoreApplication::translate("Velmora", "The connection to %1 has been closed: %2.")
            .arg(port, reason),
        kMessageCaption, QMessageBox::Warning,
        // Enter or Space then opens the port again once the device is back.
        [this] { FocusOpenButton(); });
}

}  // namespace velmora
