// The window as the session's clock and listener: the session's timers are the window's
// timer table and its poll worker; what the session reports becomes lists, labels,
// settings and messages. Messages from here are posted: they show after the handler.
#include <QComboBox>
#include <QCoreApplication>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"

namespace velmora {
namespace {

const QString kMessageCaption = QStringLiteral("Message");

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

int IndexOf(const int* values, size_t count, int value) {
    for (size_t i = 0; i < count; ++i) {
        if (values[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

QTimer* CVelmoraDlg::TimerOf(SessionTimer timer) const {
    switch (timer) {
        case SessionTimer::ModeDetect:
            return timers_[kTimerModeDetect];
        case SessionTimer::ModeDecide:
            return timers_[kTimerModeDecide];
        case SessionTimer::ReplyTimeout:
            return timers_[kTimerReplyTimeout];
        case SessionTimer::CommandAnswer:
            return timers_[kTimerConfigAnswer];
        case SessionTimer::Reopen:
            return reopenTimer_;
        case SessionTimer::Acknowledgement:
            return acknowledgementTimer_;
        case SessionTimer::Poll:
            break;
    }
    return nullptr;
}

// Polling is the worker's: it runs a cycle every period while resumed.
void CVelmoraDlg::Start(SessionTimer timer, std::chrono::milliseconds period) {
    if (timer == SessionTimer::Poll) {
        workerPeriodMs_ = static_cast<int>(period.count());
        ResumeWorker();
    } else if (QTimer* t = TimerOf(timer)) {
        t->start(period);
    }
}

void CVelmoraDlg::Stop(SessionTimer timer) {
    if (timer == SessionTimer::Poll) {
        PauseWorker();
    } else if (QTimer* t = TimerOf(timer); t != nullptr && t->isActive()) {
        t->stop();  // the reply timer is stopped once per frame: only while it runs
    }
}

bool CVelmoraDlg::IsActive(SessionTimer timer) const {
    if (timer == SessionTimer::Poll) {
        return !workerSuspended_;
    }
    const QTimer* t = TimerOf(timer);
    return t != nullptr && t->isActive();
}

void CVelmoraDlg::ModeShown(OutputMode mode) {
    if (QComboBox* list = Combo(kCtlMode)) {
        list->setCurrentIndex(static_cast<int>(mode));
    }
    ShowModeLabel(mode == OutputMode::Auto ? autoModeName_ : answerModeName_);
}

void CVelmoraDlg::SensorFound() {
    StoreLineSettings();
}

// Nobody answered the probe: at start-up the next listed port is tried.
void CVelmoraDlg::NoReply() {
    if (portsToScan_ > 0) {
        session_.Close();
        if (!ScanPorts()) {
            EnterClosedState();
        }
    }
}

// A command's new line setting is in effect: the lists show it and the next start opens
// with it.
void CVelmoraDlg::LineChanged(LineSetting line) {
    baudRate_ = line.baud;
    parityLetter_ = line.parity;
    const int baud = IndexOf(kBaudRates, std::size(kBaudRates), line.baud);
    if (QComboBox* list = Combo(kCtlBaud); list != nullptr && baud >= 0) {
        list->setCurrentIndex(baud);
    }
    for (int i = 0; i < static_cast<int>(std::size(kParityLetters)); ++i) {
        if (QComboBox* list = Combo(kCtlParity);
            list != nullptr && kParityLetters[i] == line.parity) {
            list->setCurrentIndex(i);
        }
    }
    StoreBaudAndParity();
}

void CVelmoraDlg::ReopenFailed(const QString& reason) {
    EnterClosedState();
    // "Serial port open failed" stays English in both languages.
    PostMessageBox(
        QStringLiteral("Serial port open failed: %1: %2.").arg(session_.devicePath(), reason),
        kMessageCaption, QMessageBox::Warning);
}

void CVelmoraDlg::CommandCompleted(ConfigKind applied, uint8_t) {
    if (closing_) {
        return;
    }
    if (applied == ConfigKind::Address) {
        SetControlText(kCtlAddress, addressText_);
        ShowAddressValidity(addressText_);
        WriteSetting(settings_, kAddressSetting, addressText_);
    }
    PostMessageBox(LoadString(kStrOperationSuccessful), kMessageCaption, QMessageBox::NoIcon);
}

// The command is given up, polling goes on as before, and the user is told which it was.
void CVelmoraDlg::CommandUnanswered(ConfigKind kind) {
    PostMessageBox(
        QCoreApplication::translate("Velmora", "The sensor did not answer the command \"%1\".")
            .arg(CommandName(kind)),
        kMessageCaption, QMessageBox::Warning);
}

}  // namespace velmora
