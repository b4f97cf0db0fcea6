// The chart as the controller drives it: waveforms and spectra on the timers, the view
// switch, the draw length, the tool bar's commands, the cursor readouts and the picture.
#include <QFont>
#include <QLabel>
#include <QSlider>

#include "app/chart_commands.h"
#include "app/control_ids.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "app/window_views.h"

namespace velmora {

void CVelmoraDlg::SetUpChart() {
    if (ChartView* chart = Chart()) {
        chart->SetUpChart(unitIsG_);
    }
}

void CVelmoraDlg::CreateToolbarHost() {
    ToolbarView* toolbar = Toolbar();
    if (toolbar == nullptr) {
        return;
    }
    toolbar->SetUpToolbar(
        [this](int command) {
            if (!closing_) {  // as the window's buttons (BindControls)
                OnChartCommand(command);
            }
        },
        [this](int command) {
            const ChartView* chart = Chart();
            return chart != nullptr ? LoadString(ToolbarTipId(command, chart->Flags())) : QString();
        });
}

// One face for the four readouts.
void CVelmoraDlg::CreateColoursAndFonts() {
    QFont readoutFont(QStringLiteral("Times New Roman"));
    readoutFont.setPixelSize(12);
    readoutFont.setWeight(QFont::Medium);
    readoutFont.setFixedPitch(true);
    readoutFont.setStyleHint(QFont::TypeWriter);
    for (int id : {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4}) {
        if (QWidget* readout = Control(id)) {
            readout->setFont(readoutFont);
        }
    }
}

void CVelmoraDlg::DrawWaveforms(const SampleStore& store) {
    if (ChartView* chart = Chart()) {
        chart->DrawWaveforms(store, drawLength_, session_.measurements().record);
    }
}

// The RefreshChart message: the spectra of the shown axes.
void CVelmoraDlg::OnRefreshChart() {
    if (ChartView* chart = Chart()) {
        chart->DrawSpectra(session_.channel().estimator(), session_.measurements().record);
    }
}

void CVelmoraDlg::RedrawStoppedView() {
    if (chartView_ == 1) {
        OnRefreshChart();
    } else {
        DrawWaveforms(frozenSamples_);
    }
}

void CVelmoraDlg::OnDrawLengthSlider(int position) {
    drawLength_ = DrawLengthFromSlider(position);
}

void CVelmoraDlg::OnViewSwitch() {
    ChartView* chart = Chart();
    const ViewSwitchView* viewSwitch = ViewSwitch();
    if (closing_ || chart == nullptr || viewSwitch == nullptr) {
        return;
    }
    const ChartRefreshBatch batch(chart);
    chartView_ = viewSwitch->HoverHalf();
    ViewSwitch()->ShowView(chartView_);
    if (!drawing_) {
        RedrawStoppedView();
    }
    RefreshValues();
    chart->ShowBottomTitle(chartView_ == 1);
}

void CVelmoraDlg::OnChartCommand(int command) {
    ChartView* chart = Chart();
    if (closing_ || chart == nullptr) {
        return;
    }
    switch (command) {
        case kCmdStartDrawing:
            OnStartDrawing();
            break;
        case kCmdStopDrawing:
            OnStopDrawing();
            break;
        case kCmdShowMouse:
            chart->ShowMousePointer();
            break;
        case kCmdCrossHair:
            chart->ToggleCrossHair();
            if (chart->Flags().crossHairOff) {
                for (int id : {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4}) {
                    SetLabelText(id, QString());
                }
            }
            break;
        case kCmdXRuler:
            chart->ToggleXRuler();
            break;
        case kCmdYRuler:
            chart->ToggleYRuler();
            break;
        case kCmdBottomAxis:
            chart->ToggleBottomAxis();
            break;
        case kCmdLeftAxis:
            chart->ToggleLeftAxis();
            break;
        case kCmdExportPicture:
            ExportPicture();
            break;
        case kCmdSeriesX:
        case kCmdSeriesY:
        case kCmdSeriesZ:
            ToggleSeries(command - kCmdSeriesX);
            break;
        default:
            return;
    }
    if (ToolbarView* toolbar = Toolbar()) {
        toolbar->RefreshTips();
    }
}

void CVelmoraDlg::OnStartDrawing() {
    drawing_ = true;
    StartTimer(kTimerDisplay);
    StartTimer(kTimerSpectrum);
}

void CVelmoraDlg::OnStopDrawing() {
    drawing_ = false;
    KillTimer(kTimerDisplay);
    KillTimer(kTimerModeDetect);
    AttachPointLabels();
    frozenSamples_ = session_.measurements().sampleStore;
}

void CVelmoraDlg::AttachPointLabels() {
    if (ChartView* chart = Chart()) {
        chart->AttachPointLabels();
    }
}

void CVelmoraDlg::ToggleSeries(int axis) {
    ChartView* chart = Chart();
    if (!chart->EverDrawn(axis)) {
        return;
    }
    const ChartRefreshBatch batch(chart);
    if (chart->Flags().showAxis[axis]) {
        chart->HideSeries(axis);
        return;
    }
    chart->ShowSeries(axis);
    if (!drawing_) {
        RedrawStoppedView();  // while drawing, the next tick draws it
    }
}

void CVelmoraDlg::UpdateReadouts() {
    const ChartView* chart = Chart();
    if (chart == nullptr || chart->Flags().crossHairOff) {
        return;
    }
    const auto texts =
        Chart()->ReadoutTexts(chartView_ == 1, static_cast<unsigned>(measuredRate()));
    const int ids[4] = {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4};
    for (int i = 0; i < 4; ++i) {
        SetLabelText(ids[i], texts[i]);
    }
}

void CVelmoraDlg::ExportPicture() {
    if (ChartView* chart = Chart()) {
        chart->ExportPicture(options_.pictureDir, modelName_);
    }
}

ChartView* CVelmoraDlg::Chart() const {
    return dynamic_cast<ChartView*>(Control(kCtlChart));
}

ToolbarView* CVelmoraDlg::Toolbar() const {
    return dynamic_cast<ToolbarView*>(Control(kCtlToolbarArea));
}

ViewSwitchView* CVelmoraDlg::ViewSwitch() const {
    return dynamic_cast<ViewSwitchView*>(Control(kCtlViewSwitch));
}

}  // namespace velmora
