// The chart as the controller drives it: waveforms and spectra on the timers, the view
// switch, the draw length, the tool bar's commands, the cursor readouts and the picture.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QSlider>
#include <iterator>

#include "app/chart_commands.h"
#include "app/control_ids.h"
#include "app/spectra_data.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "app/window_views.h"

namespace velmora {
namespace {

constexpr int kReadouts[] = {kCtlReadout1, kCtlReadout2, kCtlReadout3, kCtlReadout4};

}  // namespace

void CVelmoraDlg::SetUpChart() {
    if (ChartView* chart = Chart()) {
        chart->SetUpChart(unitIsG_);
        // The readouts follow the cross-hair and the rulers as they move, also while the
        // port is closed.
        chart->SetCursorsMovedHandler([this] {
            if (!closing_) {
                UpdateReadouts();
            }
        });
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
        },
        [this](int command) {
            const ChartView* chart = Chart();
            return chart != nullptr ? ToolbarButtonState(command, chart->Flags(), drawing_)
                                    : ButtonState::Command;
        });
}

void CVelmoraDlg::RefreshToolbar() {
    if (ToolbarView* toolbar = Toolbar()) {
        toolbar->RefreshButtons();
    }
}

// One face for the four readouts.
void CVelmoraDlg::CreateColoursAndFonts() {
    QFont readoutFont(QStringLiteral("Times New Roman"));
    readoutFont.setPixelSize(12);
    readoutFont.setWeight(QFont::Medium);
    readoutFont.setFixedPitch(true);
    readoutFont.setStyleHint(QFont::TypeWriter);
    for (int id : kReadouts) {
        if (QWidget* readout = Control(id)) {
            readout->setFont(readoutFont);
        }
    }
}

void CVelmoraDlg::DrawWaveforms(const SampleStore& store, int sampleRate) {
    if (ChartView* chart = Chart()) {
        chart->DrawWaveforms(store, drawLength_, sampleRate, session_.measurements().record);
    }
}

// The RefreshChart message: the spectra of the shown axes.
void CVelmoraDlg::OnRefreshChart() {
    if (ChartView* chart = Chart()) {
        chart->DrawSpectra(SpectraOf(session_.channel().estimator()),
                           session_.measurements().record);
    }
}

// While drawing is stopped the chart shows what it showed at the stop: a redraw (another
// view, a series shown again, another draw length) takes the data kept then, and its
// points can be labelled as before.
void CVelmoraDlg::RedrawStoppedView() {
    ChartView* chart = Chart();
    if (chart == nullptr) {
        return;
    }
    if (chartView_ == ChartViewKind::Trend) {
        chart->DrawTrend(trendPlot_);  // as it was drawn last
    } else if (chartView_ == ChartViewKind::Spectrum) {
        chart->DrawSpectra(frozenSpectra_.Data(), session_.measurements().record);
    } else {
        DrawWaveforms(frozenSamples_, frozenRate_);
    }
    AttachPointLabels();
}

void CVelmoraDlg::OnDrawLengthSlider(int position) {
    drawLength_ = DrawLengthFromSlider(position);
    if (initDone_ && !closing_ && !drawing_ && chartView_ == ChartViewKind::Time) {
        RedrawStoppedView();
    }
}

void CVelmoraDlg::OnViewSwitch() {
    ChartView* chart = Chart();
    ViewSwitchView* viewSwitch = ViewSwitch();
    if (closing_ || chart == nullptr || viewSwitch == nullptr) {
        return;
    }
    const ChartRefreshBatch batch(chart);
    const bool fromTrend = chartView_ == ChartViewKind::Trend;
    chartView_ = viewSwitch->HoverHalf();
    if (fromTrend) {
        LeaveTrendView();
    }
    viewSwitch->ShowView(chartView_);
    chart->ShowView(chartView_);
    if (!drawing_) {
        RedrawStoppedView();
    } else if (fromTrend) {
        // The trend's points go at once, not at the next tick.
        if (chartView_ == ChartViewKind::Time) {
            DrawWaveforms(session_.measurements().sampleStore, chartRate_);
        } else {
            OnRefreshChart();
        }
    }
    RefreshValues();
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
                for (int id : kReadouts) {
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
    RefreshToolbar();
}

void CVelmoraDlg::OnStartDrawing() {
    drawing_ = true;
    StartTimer(kTimerDisplay);
    StartTimer(kTimerSpectrum);
}

void CVelmoraDlg::OnStopDrawing() {
    KillTimer(kTimerDisplay);
    KillTimer(kTimerModeDetect);
    FreezeChart();
}

// Drawing stops (Stop drawing, the port closing): the chart keeps what it shows, and the
// data it was drawn from is kept for the redraws while stopped. Stopping again keeps the
// data of the first stop, which is what the chart shows.
void CVelmoraDlg::FreezeChart() {
    const bool wasDrawing = drawing_;
    drawing_ = false;
    AttachPointLabels();
    if (wasDrawing) {
        frozenSamples_ = session_.measurements().sampleStore;
        frozenSpectra_.Take(session_.channel().estimator());
        frozenRate_ = chartRate_;
    }
    RefreshToolbar();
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
    if (!drawing_ || chartView_ == ChartViewKind::Trend) {
        RedrawStoppedView();  // while drawing, the next tick draws it (the trend's comes late)
    }
}

void CVelmoraDlg::UpdateReadouts() {
    ChartView* chart = Chart();
    if (chart == nullptr || chart->Flags().crossHairOff) {
        return;
    }
    const std::array<QString, 4> texts = chart->ReadoutTexts(unitIsG_);
    for (size_t i = 0; i < std::size(kReadouts); ++i) {
        SetLabelText(kReadouts[i], texts[i]);
    }
}

// The window says where the picture went, or why it is not there.
void CVelmoraDlg::ExportPicture() {
    ChartView* chart = Chart();
    if (chart == nullptr) {
        return;
    }
    const PictureResult result = chart->ExportPicture(options_.pictureDir, modelName_);
    const QString caption = QStringLiteral("Message");
    if (result.error.isEmpty()) {
        PostMessageBox(QCoreApplication::translate("Velmora", "Picture saved: %1")
                           .arg(QDir::toNativeSeparators(result.path)),
                       caption, QMessageBox::Information);
    } else {
        PostMessageBox(QCoreApplication::translate("Velmora", "The picture could not be saved: %1")
                           .arg(result.error),
                       caption, QMessageBox::Warning);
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
