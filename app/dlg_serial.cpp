// The serial link: port lists, open and close, the saved port, the scan, the connection
// states and the bus address.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "protocol/sensor_commands.h"
#include "serial/port_numbering.h"

namespace velmora {
namespace {

const QString kMessageCaption = QStringLiteral("Message");

QString PortKey(int number) {
    return QStringLiteral("COM%1").arg(number);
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
    const QStringList devices =
        options_.systemPorts ? options_.systemPorts() : SystemSerialDevices();
    const std::vector<PortEntry> entries = ListSerialPorts(
        settings_.Section(QLatin1String(kPortsSection)), devices,
        [this](int number, const QString& path) {
            settings_.SetString(PortSettingName(number), path, QLatin1String(kPortsSection));
        },
        &portPaths_);

    if (ports != nullptr) {
        ports->clear();
    }
    portsToScan_ = static_cast<int>(entries.size());
    const int saved = ReadSetting(settings_, kComSetting);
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

// The PC side's baud rate and parity as the lists show them; 9600 N for no choice.
void CVelmoraDlg::ReadLineSettingsFromLists() {
    const int baudIndex = ListIndex(Combo(kCtlBaud));
    const int parityIndex = ListIndex(Combo(kCtlParity));
    const bool baudChosen = baudIndex >= 0 && baudIndex < static_cast<int>(std::size(kBaudRates));
    const bool parityChosen =
        parityIndex >= 0 && parityIndex < static_cast<int>(std::size(kParityLetters));
    baudRate_ = baudChosen ? kBaudRates[baudIndex] : kBaudRates[2];
    parityLetter_ = parityChosen ? kParityLetters[parityIndex] : 'N';
}

// "Serial port open failed", and why: the device and the reason.
QString CVelmoraDlg::OpenFailedText() const {
    const QString device = DevicePathOfPort(comPort_);
    return openFailedText_ + QStringLiteral(": ") +
           (device.isEmpty() ? QString() : device + QStringLiteral(": ")) + session_.OpenFailure() +
           QLatin1Char('.');
}

void CVelmoraDlg::OnOpenClose() {
    openFailedText_ = LoadString(kStrOpenFailed);
    comPort_ = PortNumberOfText(ControlText(kCtlPort));
    ReadLineSettingsFromLists();
    if (portOpen_) {
        EnterClosedState();
        return;
    }
    if (OpenPort()) {
        EnterConnectedState();
    } else {
        ShowMessage(OpenFailedText(), kMessageCaption, QMessageBox::Warning);
    }
}

bool CVelmoraDlg::OpenPort() {
    return session_.Open(DevicePathOfPort(comPort_), {baudRate_, parityLetter_});
}

void CVelmoraDlg::OnPortSelected(int) {
    if (!portOpen_) {
        return;
    }
    comPort_ = PortNumberOfText(ControlText(kCtlPort));
    if (!OpenPort()) {
        const QString text = OpenFailedText();
        EnterClosedState();
        ShowMessage(text, kMessageCaption, QMessageBox::Warning);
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

// A failure closes the connection and says so (ReopenFailed).
bool CVelmoraDlg::ReopenWithLineSettings() {
    if (!session_.Reopen({baudRate_, parityLetter_})) {
        return false;
    }
    // The next start opens at the setting that works now.
    StoreBaudAndParity();
    return true;
}

void CVelmoraDlg::OnBaudSelected(int index) {
    if (!portOpen_ || index < 0 || index >= static_cast<int>(std::size(kBaudRates))) {
        return;
    }
    if (ReopenWithBaud(kBaudRates[index])) {
        session_.SendReadRequest();
    }
}

void CVelmoraDlg::OnParitySelected(int index) {
    if (!portOpen_ || index < 0 || index >= static_cast<int>(std::size(kParityLetters))) {
        return;
    }
    if (ReopenWithParity(kParityLetters[index])) {
        session_.SendReadRequest();
    }
}

void CVelmoraDlg::EnterConnectedState() {
    ReadBusAddress();
    portOpen_ = true;
    SetControlText(kCtlOpen, LoadString(kStrClose));
    StartTimer(kTimerDisplay);
    drawing_ = true;
    RefreshToolbar();
    StartTimer(kTimerSpectrum);
    session_.StartDetection();
    StartTimer(kTimerLogFlush);
}

void CVelmoraDlg::EnterClosedState() {
    session_.Close();
    portOpen_ = false;
    EndCondition();
    SetControlText(kCtlOpen, LoadString(kStrOpen));
    KillTimer(kTimerLogFlush);
    KillTimer(kTimerDisplay);
    FreezeChart();
}

bool CVelmoraDlg::ScanPorts() {
    ReadLineSettingsFromLists();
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
        session_.SetAddress(*address);
    }
    ShowAddressValidity(addressText_);
}

void CVelmoraDlg::ShowAddressValidity(const QString& text) {
    if (auto* mark = qobject_cast<QLabel*>(Control(kCtlAddressInvalid))) {
        mark->setVisible(!ParseAddressText(text.toStdString()).has_value());
    }
}

// The device went away while open: the connection closes the orderly way and the user
// is told once. Opening again works as soon as the device is back.
void CVelmoraDlg::PortLost(const QString& reason) {
    if (!portOpen_ || closing_) {
        return;
    }
    EnterClosedState();
    const QString port = QStringLiteral("COM%1 (%2)").arg(comPort_).arg(session_.devicePath());
    PostMessageBox(
        QCoreApplication::translate("Velmora", "The connection to %1 has been closed: %2.")
            .arg(port, reason),
        kMessageCaption, QMessageBox::Warning,
        // Enter or Space then opens the port again once the device is back.
        [this] { FocusOpenButton(); });
}

}  // namespace velmora
