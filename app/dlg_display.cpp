// What the window shows on its timers: the value list, the rate and miscount labels,
// the spectrum estimate and the traffic box; the unit and language choices.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/velmora_dlg.h"
#include "app/window_views.h"

namespace velmora {

void CVelmoraDlg::SetUpValueList() {
    if (ValueListView* list = ValueList()) {
        list->SetUpList(languageIndex_, modelIndex());
    }
}

void CVelmoraDlg::BuildRows() {
    if (ValueListView* list = ValueList()) {
        list->BuildRows(languageIndex_, modelIndex());
    }
}

void CVelmoraDlg::RefreshValues() {
    if (ValueListView* list = ValueList()) {
        list->RefreshValues(session_.measurements(), modelIndex());
    }
}

void CVelmoraDlg::OnDisplayTimer() {
    RefreshValues();
    if (chartView_ == ChartViewKind::Time) {
        DrawWaveforms(session_.measurements().sampleStore, chartRate_);
    }
}

void CVelmoraDlg::OnRateTimer() {
    session_.TickRate();
    const RateMeter& rateMeter = session_.channel().rateMeter();
    // Once a rate has been measured the time axis is in seconds; a second without frames
    // does not turn it back into sample numbers.
    if (rateMeter.measuredRate > 0) {
        chartRate_ = rateMeter.measuredRate;
    }
    SetLabelText(kCtlRate, QString::fromStdString(rateMeter.rateText));
    SetLabelText(kCtlMissCount, QString::fromStdString(session_.link().missCountText));
    recorder_.SetOutputRateText(rateMeter.rateText);
    JudgeCondition();
    TickTrendView();
}

void CVelmoraDlg::OnSpectrumTimer() {
    session_.EstimateSpectrum();
    // Stopped, the spectrum stays as drawn; the frequency estimate goes on.
    if (chartView_ == ChartViewKind::Spectrum && drawing_) {
        OnRefreshChart();
    }
}

void CVelmoraDlg::OnLogFlushTimer() {
    logBox_.Flush(session_.link().trafficLog);
}

// A click on either unit button, also on the one already chosen.
void CVelmoraDlg::ApplyUnit() {
    if (auto* g = qobject_cast<QRadioButton*>(Control(kCtlUnitG))) {
        unitIsG_ = g->isChecked();
    }
    if (ValueListView* list = ValueList()) {
        list->ApplyUnit(unitIsG_);
    }
    recorder_.AppendUnitHeader(unitIsG_);
    BuildRows();
    if (ChartView* chart = Chart()) {
        chart->ShowUnit(unitIsG_);
    }
    UpdateReadouts();
}

void CVelmoraDlg::OnLanguageRadio() {
    if (auto* chinese = qobject_cast<QRadioButton*>(Control(kCtlChinese))) {
        languageIndex_ = chinese->isChecked() ? 0 : 1;
    }
    if (!settings_.Exists()) {
        return;
    }
    if (languageIndex_ != 0) {
        WriteSetting(settings_, kLanguageSetting, QStringLiteral("EN"));
        ShowMessage(QStringLiteral("Restart to take effect!!"), QStringLiteral("Message"),
                    QMessageBox::NoIcon);
    } else {
        WriteSetting(settings_, kLanguageSetting, QStringLiteral("CH"));
        ShowMessage(QStringLiteral("重启软件生效!!"), QStringLiteral("提示"), QMessageBox::NoIcon);
    }
}

void CVelmoraDlg::SetLabelText(int id, const QString& text) {
    auto* label = qobject_cast<QLabel*>(Control(id));
    if (label == nullptr || label->text() == text) {
        return;
    }
    label->setText(text);
    label->repaint();
}

}  // namespace velmora
