// The device configuration buttons and the sensor's acknowledgement. The command itself
// (frames, stages, values) is ConfigCommands'; the handlers read the controls, send, and
// apply the change on the tool's side.
#include <QComboBox>
#include <QCoreApplication>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"

namespace velmora {
namespace {

const QString kMessageCaption = QStringLiteral("Message");

int ListIndex(const QComboBox* combo) {
    return combo != nullptr ? combo->currentIndex() : -1;
}

// The command as the user knows it, for the message when the sensor does not answer.
QString CommandName(ConfigKind kind) {
    switch (kind) {
        case ConfigKind::Baud:
            return QCoreApplication::translate("Velmora", "Set baud rate");
        case ConfigKind::OutputRate:
            return QCoreApplication::translate("Velmora", "Set output rate");
        case ConfigKind::Address:
            return QCoreApplication::translate("Velmora", "Set address");
        case ConfigKind::Parity:
            return QCoreApplication::translate("Velmora", "Set parity");
        case ConfigKind::Save:
            return QCoreApplication::translate("Velmora", "Save");
        default:
            return {};
    }
}

}  // namespace

void CVelmoraDlg::DropPendingCommand() {
    config_.Drop();
}

// A frame built on the UI thread goes through the transmit path; a command without a
// frame (Set parity with Tazu_68) sends nothing.
void CVelmoraDlg::SendUiFrame() {
    if (uiFrame_.length > 0 && OnTransmitFrame(uiFrame_.data(), uiFrame_.length)) {
        config_.FrameSent();
    }
}

// A button began a command: the sensor's answer time runs from now.
void CVelmoraDlg::SendNewCommand() {
    StartTimer(kTimerConfigAnswer);
    SendUiFrame();
}

// The sensor never acknowledged: the command is given up, polling goes on as before, and
// the user is told which command it was.
void CVelmoraDlg::OnConfigAnswerTimer() {
    const ConfigKind unanswered = config_.GiveUpUnanswered();
    if (unanswered != ConfigKind::None) {
        ShowMessage(
            QCoreApplication::translate("Velmora", "The sensor did not answer the command \"%1\".")
                .arg(CommandName(unanswered)),
            kMessageCaption, QMessageBox::Warning);
    } else if (const auto left = config_.AnswerTimeLeft(); left.count() > 0) {
        timers_[kTimerConfigAnswer]->start(left);  // the timer came early
    }
}

void CVelmoraDlg::SendPendingCommand() {
    if (config_.PendingFrame(shared_.protocolIndex, shared_.busAddress, uiFrame_)) {
        SendUiFrame();
    }
}

void CVelmoraDlg::OnSetBaud() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlDeviceBaud));
    if (index < 0 || index >= 7) {
        return;
    }
    config_.SetBaud(shared_.protocolIndex, index, shared_.busAddress, uiFrame_);
    SendNewCommand();
}

void CVelmoraDlg::OnSetOutputRate() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlOutputRate));
    if (index < 0 || index >= 11) {
        return;
    }
    const ConfigCommands::OutputRatePlan plan = config_.SetOutputRate(
        shared_.protocolIndex, index, outputMode_, shared_.busAddress, uiFrame_);
    if (plan.sendToSensor) {
        // The worker stops first: the command is not refused by the gate for a poll reply
        // still outstanding, and the sensor's own output follows.
        PauseWorker();
        pollingActive_ = false;
        SendNewCommand();
    }
    if (plan.enterAutoOutput) {
        rateMeter_.averageRate = true;
        if (QComboBox* mode = Combo(kCtlMode)) {
            mode->setCurrentIndex(1);
        }
        outputMode_ = 1;
        ShowModeLabel(autoModeName_);
    }
    if (plan.pollPeriodMs > 0) {
        // Answer-output: the rate is the tool's own polling rate.
        shared_.pollPeriodMs = static_cast<uint8_t>(plan.pollPeriodMs);
        ResumeWorker();
        pollingActive_ = true;
    }
}

void CVelmoraDlg::OnSetAddress() {
    ReadBusAddress();
    const QString text = ControlText(kCtlNewAddress);
    if (!config_.SetAddress(shared_.protocolIndex, text.toStdString(), shared_.busAddress,
                            uiFrame_)) {
        ShowMessage(QCoreApplication::translate("Velmora", "Invalid address"), kMessageCaption,
                    QMessageBox::Warning);
        return;
    }
    addressText_ = text;
    SendNewCommand();
}

void CVelmoraDlg::OnSetParity() {
    ReadBusAddress();
    const int index = ListIndex(Combo(kCtlDeviceParity));
    if (index < 0 || index >= 3) {
        return;
    }
    config_.SetParity(shared_.protocolIndex, index, shared_.busAddress, uiFrame_);
    SendNewCommand();
}

void CVelmoraDlg::OnSave() {
    ReadBusAddress();
    if (config_.Save(shared_.protocolIndex, shared_.busAddress, uiFrame_)) {
        SendNewCommand();
    }
}

// With Modbus the first echo asks for the same write once more; the last acknowledgement
// lets the tool follow the change and says so.
void CVelmoraDlg::OnConfigAcknowledged() {
    if (closing_) {
        return;
    }
    const ConfigCommands::Acknowledgement ack = config_.Acknowledged();
    if (!ack.complete) {
        if (ack.sendAgain) {
            SendPendingCommand();
        }
        return;
    }
    switch (ack.applied) {
        case ConfigKind::Baud: {
            const int index = ListIndex(Combo(kCtlDeviceBaud));
            if (index >= 0 && index < 7) {
                if (QComboBox* baud = Combo(kCtlBaud)) {
                    baud->setCurrentIndex(index);
                }
                ReopenWithBaud(kBaudRates[index]);
            }
            break;
        }
        case ConfigKind::Address:
            shared_.busAddress = ack.value;
            SetControlText(kCtlAddress, addressText_);
            ShowAddressValidity(addressText_);
            WriteSetting(settings_, kAddressSetting, addressText_);
            break;
        case ConfigKind::Parity: {
            const int index = ListIndex(Combo(kCtlDeviceParity));
            if (index >= 0 && index < 3) {
                if (QComboBox* parity = Combo(kCtlParity)) {
                    parity->setCurrentIndex(index);
                }
                ReopenWithParity(kParityLetters[index]);
            }
            break;
        }
        default:
            break;
    }
    ShowMessage(LoadString(kStrOperationSuccessful), kMessageCaption, QMessageBox::NoIcon);
}

}  // namespace velmora
