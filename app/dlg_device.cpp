// The tool-side choices (Model, Protocol, Mode lists, Connect) and the settings load.
#include <QComboBox>

#include "app/control_ids.h"
#include "app/velmora_dlg.h"
#include "protocol/sensor_commands.h"

namespace velmora {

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
    if (!settings_.Exists()) {
        settings_.SetString(QStringLiteral("MODEL"), modelName_);
        settings_.SetInt(QStringLiteral("PROTOCOL"), 1);
        // Address 1, the one a new Modbus sensor answers at (0 is the broadcast address).
        settings_.SetString(QStringLiteral("ADDR"), QStringLiteral("1"));
        settings_.SetInt(QStringLiteral("COM"), 1);
        settings_.SetInt(QStringLiteral("BAUD"), 2);
        settings_.SetInt(QStringLiteral("PARITY"), 0);
        settings_.SetString(QStringLiteral("PATH"), dataPath_);
    }
    const QString model = settings_.GetString(QStringLiteral("MODEL"));
    if (!model.isEmpty()) {
        modelName_ = model;
    }
    const int protocol = settings_.GetInt(QStringLiteral("PROTOCOL"), 1);
    QComboBox* protocols = Combo(kCtlProtocol);
    if (protocols != nullptr) {
        protocols->setCurrentIndex(protocol >= 0 && protocol < protocols->count() ? protocol : -1);
    }
    OnProtocolSelected(protocols != nullptr ? protocols->currentIndex() : -1);
    settings_.GetInt(QStringLiteral("COM"), 1);  // the port selection reads it again
    const int baud = settings_.GetInt(QStringLiteral("BAUD"), 0);
    const int parity = settings_.GetInt(QStringLiteral("PARITY"), 0);
    const QString address = settings_.GetString(QStringLiteral("ADDR"));
    if (!address.isEmpty()) {
        addressText_ = address;
        SetControlText(kCtlAddress, addressText_);
    }
    const QString path = settings_.GetString(QStringLiteral("PATH"));
    if (!path.isEmpty()) {
        dataPath_ = path;
    }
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
        bauds->setCurrentIndex(baud >= 0 && baud < bauds->count() ? baud : -1);
    }
    if (QComboBox* parities = Combo(kCtlParity)) {
        parities->setCurrentIndex(parity >= 0 && parity < parities->count() ? parity : -1);
    }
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
        session_.AssumeMode(OutputMode::Answer);
        if (QComboBox* mode = Combo(kCtlMode)) {
            mode->setCurrentIndex(static_cast<int>(OutputMode::Answer));
        }
        if (session_.context().busAddress == 0) {
            session_.SetAddress(1);
            SetControlText(kCtlAddress, QStringLiteral("1"));
        }
        show(kCtlSave, false);
        show(kCtlDeviceParity, true);
        show(kCtlDeviceParityCaption, true);
        show(kCtlSetParity, true);
    } else {
        session_.SetProtocol(kTazu68);
    }
    settings_.SetInt(QStringLiteral("PROTOCOL"), index);
}

void CVelmoraDlg::OnModelSelected(int index) {
    if (index < 0 || index > 3) {
        return;
    }
    ApplyModelIndex(index);
    modelName_ = ControlText(kCtlModel);
    settings_.SetString(QStringLiteral("MODEL"), modelName_);
}

void CVelmoraDlg::ApplyModelIndex(int index) {
    session_.SetModel(index);
    BuildRows();
}

void CVelmoraDlg::OnConnect() {
    ReadBusAddress();
    session_.Connect();
    // A text that is no address is marked in the field, not stored.
    if (ParseAddressText(addressText_.toStdString())) {
        settings_.SetString(QStringLiteral("ADDR"), addressText_);
    }
}

}  // namespace velmora
