// Polling and output modes: the detection after connecting, the decision, the reply
// timeout, the poll worker's cycle and the Mode list.
#include <QComboBox>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/velmora_dlg.h"
#include "protocol/polling.h"
#include "protocol/sensor_commands.h"

namespace velmora {

void CVelmoraDlg::OnModeDetectTimer() {
    KillTimer(kTimerModeDetect);
    if (pollingActive_) {
        return;
    }
    if (SensorSendsByItself(link_.receiveState)) {
        EnterAutoOutputByDetection();
        return;
    }
    EnterAnswerOutput();
    SendReadRequest();
    StartTimer(kTimerModeDecide);
}

void CVelmoraDlg::OnModeDecideTimer() {
    KillTimer(kTimerModeDecide);
    const ModeDecision decision = DecideOutputMode(link_.receiveState, link_.frameCount);
    if (decision == ModeDecision::NoReply) {
        if (portsToScan_ > 0) {
            serialPort_.ShutdownPort();
            if (!ScanPorts()) {
                EnterClosedState();
            }
        }
        return;
    }
    StoreLineSettings();
    if (decision == ModeDecision::AutoOutput) {
        EnterAutoOutputByDetection();
        return;
    }
    EnterAnswerOutput();
    shared_.pollPeriodMs = kDetectedPollPeriodMs;
    ResumeWorker();
    pollingActive_ = true;
}

void CVelmoraDlg::StoreLineSettings() {
    WriteSetting(settings_, kComSetting, comPort_);
    StoreBaudAndParity();
}

void CVelmoraDlg::StoreBaudAndParity() {
    if (QComboBox* baud = Combo(kCtlBaud)) {
        WriteSetting(settings_, kBaudSetting, baud->currentIndex());
    }
    if (QComboBox* parity = Combo(kCtlParity)) {
        WriteSetting(settings_, kParitySetting, parity->currentIndex());
    }
}

void CVelmoraDlg::EnterAutoOutputByDetection() {
    rateMeter_.averageRate = true;
    outputMode_ = 1;
    if (QComboBox* mode = Combo(kCtlMode)) {
        mode->setCurrentIndex(1);
    }
    ShowModeLabel(autoModeName_);
}

void CVelmoraDlg::EnterAnswerOutput() {
    rateMeter_.averageRate = false;
    if (QComboBox* mode = Combo(kCtlMode)) {
        mode->setCurrentIndex(0);
    }
    outputMode_ = 0;
    ShowModeLabel(answerModeName_);
}

void CVelmoraDlg::ShowModeLabel(const QString& modeName) {
    SetLabelText(kCtlModeLabel, modeName + QLatin1Char(':'));
}

void CVelmoraDlg::OnReplyTimeout() {
    KillTimer(kTimerReplyTimeout);
    link_.receiveState = ReceiveState::TimedOut;
}

void CVelmoraDlg::SendReadRequest() {
    BuildReadRequest(shared_.protocolIndex, shared_.modelIndex, shared_.busAddress, uiFrame_);
    OnTransmitFrame(uiFrame_.data(), uiFrame_.length);
}

void CVelmoraDlg::OnModeSelected(int index) {
    link_.receiveState = ReceiveState::Idle;
    DropPendingCommand();
    if (index == 0) {
        rateMeter_.averageRate = false;
        ShowModeLabel(answerModeName_);
        outputMode_ = 0;
    } else if (index == 1) {
        PauseWorker();
        pollingActive_ = false;
        rateMeter_.averageRate = true;
        ShowModeLabel(autoModeName_);
        outputMode_ = 1;
    } else {
        outputMode_ = 0;
    }
}

void CVelmoraDlg::PauseWorker() {
    if (!workerSuspended_) {
        pollWorker_.Pause();
        workerSuspended_ = true;
    }
}

void CVelmoraDlg::ResumeWorker() {
    if (workerSuspended_) {
        workerSuspended_ = false;
        pollWorker_.Resume();
    }
}

// One cycle of the worker thread: the pending command, or else the read request, built
// in the worker's own frame and handed to the UI thread, which sends it.
void CVelmoraDlg::PollCycle() {
    TxFrame frame;
    // The pending command takes the place of the read request while it is worth repeating.
    const bool pendingCommand = BuildPollFrame(config_, shared_.protocolIndex, shared_.modelIndex,
                                               shared_.busAddress, frame);
    if (frame.length > 0) {
        pollWorker_.SendToUi(
            this, [this, frame, pendingCommand] { OnWorkerFrame(frame, pendingCommand); });
    }
}

// A frame of the worker reaches the line only while the worker is meant to run: a frame
// that was on its way when the worker was paused is dropped.
void CVelmoraDlg::OnWorkerFrame(const TxFrame& frame, bool pendingCommand) {
    if (workerSuspended_ || closing_) {
        return;
    }
    if (OnTransmitFrame(frame.data(), frame.length) && pendingCommand) {
        config_.FrameSent();
    }
}

}  // namespace velmora
