// The tool-side choices (Model, Protocol, Mode lists, Connect) and the settings load.
#include <QComboBox>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/velmora_dlg.h"
#include "protocol/sensor_commands.h"

namespace velmora {

// Fills the model, protocol, mode and output rate lists, restores the saved choices and passes
// later ones to session_ and the settings. A protocol's row number is compared with kTazu68 and
// the Modbus constants, so the lists must be filled before LoadSettings selects rows by index.
// LoadSettings goes through OnProtocolSelected and ApplyModelIndex itself, so a stored choice
// reaches the session as well as the widgets.
void CVelmoraDlg::FillProtocolList() {
    if (QComboBox* models = Combo(kCtlModel)) {
        models->clear();
        for (const char* code : kModelCodes) {
            models->addItem(QString::fromLatin1(code));
        }
        models->setCurrentIndex(0);
    }
    if (QComboBox* protocols = Combo(kCtlProtocol)) {
        protocols->clear();
        for (const char* name : kProtocolNames) {
            protocols->addItem(QString::fromLatin1(name));
        }
        protocols->setCurrentIndex(0);
    }
    if (QComboBox* modes = Combo(kCtlMode)) {
        modes->clear();
        // Row order matters: Answer is selected by its OutputMode value, and OnSetOutputRate
        // selects row 1 for automatic output.
        modes->addItem(answerModeName_);
        modes->addItem(autoModeName_);
        modes->setCurrentIndex(0);
    }
}

void CVelmoraDlg::FillOutputRateList() {
    if (QComboBox* rates = Combo(kCtlOutputRate)) {
        rates->clear();
        for (int rate : kOutputRates) {
            rates->addItem(QString::number(rate));
        }
        rates->setCurrentIndex(0);
    }
}

void CVelmoraDlg::LoadSettings() {
    // With no settings file the defaults are written first, so the reads below work the same on a
    // first start as on later ones.
    if (!settings_.Exists()) {
        WriteSetting(settings_, kModelSetting, modelName_);
        WriteSetting(settings_, kProtocolSetting, kProtocolSetting.newFileInt);
        // Address 1, the one a new Modbus sensor answers at (0 is the broadcast address).
        WriteSetting(settings_, kAddressSetting, QStringLiteral("1"));
        WriteSetting(settings_, kComSetting, kComSetting.newFileInt);
        WriteSetting(settings_, kBaudSetting, kBaudSetting.newFileInt);
        WriteSetting(settings_, kParitySetting, kParitySetting.newFileInt);
        WriteSettingBytes(settings_, kPathSetting, QByteArray::fromStdString(dataPath_));
    }
    const QString model = ReadTextSetting(settings_, kModelSetting);
    if (!model.isEmpty()) {
        modelName_ = model;
    }
    const int protocol = ReadSetting(settings_, kProtocolSetting);
    QComboBox* protocols = Combo(kCtlProtocol);
    if (protocols != nullptr) {
        protocols->setCurrentIndex(InRange(kProtocolSetting, protocol) ? protocol : -1);
    }
    // Called directly because QComboBox signals no index change when the row was already current,
    // such as row 0 after filling.
    OnProtocolSelected(protocols != nullptr ? protocols->currentIndex() : -1);
    // COM: the port selection reads it.
    const int baud = ReadSetting(settings_, kBaudSetting);
    const int parity = ReadSetting(settings_, kParitySetting);
    const QString address = ReadTextSetting(settings_, kAddressSetting);
    if (!address.isEmpty()) {
        addressText_ = address;
        SetControlText(kCtlAddress, addressText_);
    }
    // The folder's bytes as stored: a name in another encoding than UTF-8 still works.
    const QByteArray path = ReadSettingBytes(settings_, kPathSetting);
    if (!path.isEmpty()) {
        dataPath_ = path.toStdString();
    }
    // The model is stored by name, so its row is looked up: a match with kModelCodes[2] selects
    // row 2. A name that matches none leaves the list and the session's model as they were.
    for (int i = 0; i < 4; ++i) {
        if (modelName_ == QLatin1String(kModelCodes[i])) {
            if (QComboBox* models = Combo(kCtlModel)) {
                models->setCurrentIndex(i);
            }
            ApplyModelIndex(i);
            break;
        }
    }
    if (QComboBox* bauds = Combo(kCtlBaud)) {
        bauds->setCurrentIndex(InRange(kBaudSetting, baud) ? baud : -1);
    }
    if (QComboBox* parities = Combo(kCtlParity)) {
        parities->setCurrentIndex(InRange(kParitySetting, parity) ? parity : -1);
    }
    // Set again at the end: OnProtocolSelected may have put "1" in the field, and an empty stored
    // address skips the assignment above.
    SetControlText(kCtlAddress, addressText_);
}

void CVelmoraDlg::OnProtocolSelected(int index) {
    auto show = [this](int id, bool visible) {
        if (QWidget* control = Control(id)) {
            control->setVisible(visible);
        }
    };
    if (index == kTazu68) {
        session_.SetProtocol(kTazu68);
        show(kCtlSave, true);
        show(kCtlDeviceParity, false);
        show(kCtlDeviceParityCaption, false);
        show(kCtlSetParity, false);
    } else if (index == kModbus03 || index == kModbus04) {
        session_.SetProtocol(index);
        // A Modbus sensor speaks only when asked, so automatic output cannot apply.
        session_.AssumeMode(OutputMode::Answer);
        if (QComboBox* mode = Combo(kCtlMode)) {
            mode->setCurrentIndex(static_cast<int>(OutputMode::Answer));
        }
        // No slave replies to a request sent to address 0, so polling there would bring no data.
        if (session_.context().busAddress == 0) {
            session_.SetAddress(1);
            SetControlText(kCtlAddress, QStringLiteral("1"));
        }
        show(kCtlSave, false);
        show(kCtlDeviceParity, true);
        show(kCtlDeviceParityCaption, true);
        show(kCtlSetParity, true);
    } else {
        // Reached with no row selected (-1): the session falls back to Tazu_68 and the device
        // controls keep their visibility.
        session_.SetProtocol(kTazu68);
    }
    WriteSetting(settings_, kProtocolSetting, index);
}

void CVelmoraDlg::OnModelSelected(int index) {
    if (index < 0 || index > 3) {
        return;
    }
    ApplyModelIndex(index);
    modelName_ = ControlText(kCtlModel);
    WriteSetting(settings_, kModelSetting, modelName_);
}

// Writes no setting, so LoadSettings can use it too. The session takes the model before BuildRows
// lays out the list for modelIndex().
void CVelmoraDlg::ApplyModelIndex(int index) {
    session_.SetModel(index);
    BuildRows();
}

void CVelmoraDlg::OnConnect() {
    // The address is read before the session connects, as the command handlers do before building
    // a frame.
    ReadBusAddress();
    session_.Connect();
    // A text that is no address is marked in the field, not stored.
    if (ParseAddressText(addressText_.toStdString())) {
        WriteSetting(settings_, kAddressSetting, addressText_);
    }
}

}  // namespace velmora
