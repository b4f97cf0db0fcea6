// Polling and output modes as the window shows them: the Mode list, the mode label, the
// poll worker, and the line settings stored once a sensor answers. Detection, decision
// and the poll cycle itself are the session's.
#include <QComboBox>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/velmora_dlg.h"

namespace velmora {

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

void CVelmoraDlg::ShowModeLabel(const QString& modeName) {
    SetLabelText(kCtlModeLabel, modeName + QLatin1Char(':'));
}

void CVelmoraDlg::OnModeSelected(int index) {
    if (index == static_cast<int>(OutputMode::Answer) ||
        index == static_cast<int>(OutputMode::Auto)) {
        session_.ChooseMode(static_cast<OutputMode>(index));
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

// One cycle of the worker thread: the session's poll cycle, run on the UI thread while
// the worker waits. A cycle that was on its way when the worker was paused does nothing.
void CVelmoraDlg::PollCycle() {
    pollWorker_.SendToUi(this, [this] {
        if (!workerSuspended_ && !closing_) {
            session_.OnTimer(SessionTimer::Poll);
        }
    });
}

}  // namespace velmora
