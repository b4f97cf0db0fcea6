// The device configuration buttons: each reads its control and hands the command to the
// session, which sends, repeats and follows it; the acknowledgement comes back through
// the session's listener (dlg_session.cpp).
#include <QComboBox>
#include <QCoreApplication>

#include "app/control_ids.h"
#include "app/velmora_dlg.h"

namespace velmora {
namespace {

int ListIndex(const QComboBox* combo, size_t size) {
    const int index = combo != nullptr ? combo->currentIndex() : -1;
    return index < static_cast<int>(size) ? index : -1;
}

}  // namespace

void CVelmoraDlg::OnSetBaud() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlDeviceBaud), std::size(kBaudRates));
    if (index >= 0) {
        session_.SetSensorBaud(index);
    }
}

void CVelmoraDlg::OnSetOutputRate() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlOutputRate), std::size(kOutputRates));
    if (index >= 0) {
        session_.SetSensorOutputRate(index);
    }
}

void CVelmoraDlg::OnSetAddress() {
    ReadBusAddress();
    const QString text = ControlText(kCtlNewAddress);
    if (!session_.SetSensorAddress(text.toStdString())) {
        ShowMessage(QCoreApplication::translate("Velmora", "Invalid address"),
                    QStringLiteral("Message"), QMessageBox::Warning);
        return;
    }
    addressText_ = text;
}

void CVelmoraDlg::OnSetParity() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlDeviceParity), std::size(kParityLetters));
    if (index >= 0) {
        session_.SetSensorParity(index);
    }
}

void CVelmoraDlg::OnSave() {
    ReadBusAddress();
    (void)session_.SaveSensorSettings();  // Modbus has no Save: nothing to send
}

}  // namespace velmora
