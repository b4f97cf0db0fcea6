/*
 * Builds the window that studies one recording and turns the user's choices into calls that
 * recompute and redraw. The constructor makes the charts, tables, menus and toolbars, lays them
 * out, then runs SetStretch over the full duration and DrawSpectrogram to fill them. Changed
 * settings and a stretch chosen in the overview end in the public setters, which store the value,
 * bring the matching control in line and redraw what depends on it. Analyze renews figures_, from
 * which the spectrum and the tables are drawn. The widgets must exist before a setter runs, as
 * setters use their pointers unchecked.
 */
#include "analysis_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/chart_commands.h"
#include "app/profile_names.h"
#include "record/stretch_export.h"
#include "ui/analysis_window_parts.h"
#include "ui/overview_chart.h"
#include "ui/spectrogram_chart.h"
#include "ui/study_chart.h"
#include "ui/toolbar_icons.h"

namespace velmora {
namespace {

using analysis_window::Figure;
using analysis_window::kAxisNames;

// Indexed by axis number, so X is red, Y green and Z black. The order must stay that of
// kAxisNames.
const QColor kAxisColours[3] = {QColor(255, 0, 0), QColor(0, 139, 0), QColor(0, 0, 0)};
// Powers of two from 2^8 to 2^16. BuildSpectrumBar looks up 1024 here and 50 in the overlaps
// below; without them findData returns -1 and the box would start blank.
constexpr int kSegmentLengths[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
constexpr int kOverlapPercents[] = {0, 25, 50, 75};

// Gives a graph its axis colour and switches off selection, so a click on a trace does not
// highlight it. A one pixel pen without antialiasing keeps traces with many points quick to draw.
void StyleGraph(QCPGraph* graph, int axis) {
    graph->setPen(QPen(kAxisColours[axis], 1));
    graph->setAntialiased(false);
    graph->setSelectable(QCP::stNone);
}

}  // namespace

// Takes over the options, the shared recording and the notes by move, so the body must read the
// members and not the parameters.
CAnalysisWindow::CAnalysisWindow(std::shared_ptr<const Recording> recording, QStringList notes,
                                 AnalysisWindowOptions options, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      options_(std::move(options)),
      analysis_(std::move(recording)),
      notes_(std::move(notes)),
      profile_(DefaultSeverityProfile()) {
    setObjectName(QStringLiteral("analysisWindow"));
    // Goes through analysis_ because the recording parameter has already been moved from in the
    // initialiser list.
    const Recording& r = analysis_.recording();
    QStringList names;
    for (const RecordingPart& part : r.parts) {
        names << QFileInfo(QString::fromStdString(part.path)).fileName();
    }
    setWindowTitle(tr("%1 - Velmora analysis").arg(names.join(QStringLiteral(", "))));
    // The charts and tables come first because the layouts below insert them, and BuildActions
    // connects its buttons to the charts. They are created without a parent; the layouts and
    // splitters that receive them make them children of the window.
    BuildCharts();
    BuildTables();
    BuildActions();
    BuildSpectrumBar();

    auto* timePanel = new QWidget;
    auto* timeLayout = new QVBoxLayout(timePanel);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    auto* timeHeader = new QHBoxLayout;
    stretchLabel_ = new QLabel;
    timeReadout_ = new QLabel;
    timeHeader->addWidget(stretchLabel_);
    timeHeader->addStretch();
    timeHeader->addWidget(timeReadout_);
    timeLayout->addLayout(timeHeader);
    timeLayout->addWidget(timeChart_, 1);

    auto* spectrumPage = new QWidget;
    auto* spectrumLayout = new QVBoxLayout(spectrumPage);
    spectrumReadout_ = new QLabel;
    spectrumLayout->addWidget(spectrumReadout_);
    spectrumLayout->addWidget(spectrumChart_, 1);
    auto* spectrogramPage = new QWidget;
    auto* spectrogramLayout = new QVBoxLayout(spectrogramPage);
    auto* spectrogramHeader = new QHBoxLayout;
    spectrogramAxisBox_ = new QComboBox;
    for (const char* name : kAxisNames) {
        spectrogramAxisBox_->addItem(QString::fromLatin1(name));
    }
    auto* axisCaption = new QLabel(tr("Axis:"));
    axisCaption->setBuddy(spectrogramAxisBox_);
    spectrogramHeader->addWidget(axisCaption);
    spectrogramHeader->addWidget(spectrogramAxisBox_);
    spectrogramHeader->addWidget(new QLabel(tr("the whole recording")));
    spectrogramHeader->addStretch();
    spectrogramLayout->addLayout(spectrogramHeader);
    spectrogramLayout->addWidget(spectrogram_, 1);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // SetSpectrogramAxis can therefore set the box itself without being called again.
    connect(spectrogramAxisBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int axis) { SetSpectrogramAxis(axis); });
    tabs_ = new QTabWidget;
    tabs_->addTab(spectrumPage, tr("Spectrum of the stretch"));
    tabs_->addTab(spectrogramPage, tr("Spectrogram"));

    auto* tablesPanel = new QWidget;
    auto* tablesLayout = new QVBoxLayout(tablesPanel);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->addWidget(new QLabel(tr("Statistics of the stretch")));
    tablesLayout->addWidget(statistics_);
    tablesLayout->addWidget(new QLabel(tr("The ten highest peaks")));
    tablesLayout->addWidget(peaks_, 1);

    auto* bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(tabs_);
    bottom->addWidget(tablesPanel);
    // The factors share out extra width 3 to 2 when the window grows, while setSizes gives the
    // starting proportion, 60 to 40 percent.
    bottom->setStretchFactor(0, 3);
    bottom->setStretchFactor(1, 2);
    bottom->setSizes({600, 400});
    auto* columns = new QSplitter(Qt::Vertical);
    columns->addWidget(overview_);
    columns->addWidget(timePanel);
    columns->addWidget(bottom);
    // Extra height goes to the overview, the time chart and the lower part in the proportion 2 to
    // 3 to 4.
    columns->setStretchFactor(0, 2);
    columns->setStretchFactor(1, 3);
    columns->setStretchFactor(2, 4);
    setCentralWidget(columns);

    notesLabel_ = new QLabel;
    notesLabel_->setWordWrap(true);
    notesLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The row count fills the first marker and the second call fills the other three. For 5000
    // rows at 1000 rows/s the text starts "5000 rows, 1000.00 rows/s" and ends with "5.000 s".
    QString summary =
        tr("%1 rows, %2 rows/s, %3, %4 s")
            .arg(analysis_.Rows())
            .arg(Figure(analysis_.RateHz(), 2), UnitText(), Figure(analysis_.DurationSeconds(), 3));
    if (analysis_.MixedUnits()) {
        summary +=
            QStringLiteral("; ") +
            tr("the unit changes within the recording: every value is shown in %1").arg(UnitText());
    }
    for (const QString& note : notes_) {
        summary += QStringLiteral("; ") + note;
    }
    notesLabel_->setText(summary);
    statusBar()->addWidget(notesLabel_, 1);

    // Passes the address of the window's own analysis_ member, which lives as long as the window.
    // It comes before the first SetStretch, which already hands a stretch to the overview.
    overview_->SetRecording(&analysis_, UnitText());
    connect(overview_, &COverviewChart::stretchChosen, this,
            [this](double from, double to) { SetStretch(from, to); });
    RestoreSize();
    // The first analysis: fills figures_, the spectrum, the tables and the time chart. It does not
    // touch the spectrogram, which covers the whole recording, so that is drawn separately
    // afterwards.
    SetStretch(0, analysis_.DurationSeconds());
    DrawSpectrogram();
}

CAnalysisWindow::~CAnalysisWindow() = default;

// The one acceleration unit for labels, tables and readouts. It asks the analysis and not the
// single parts, so a recording with mixed units still shows one unit.
QString CAnalysisWindow::UnitText() const {
    return QString::fromLatin1(AccelerationUnitName(analysis_.UnitIsG()));
}

// The unit of the spectrum's amplitude axis and readout. Velocity and displacement have fixed
// units, whereas acceleration follows the unit of the recording.
QString CAnalysisWindow::QuantityUnit() const {
    switch (quantity_) {
        case SpectrumQuantity::Velocity:
            return QStringLiteral("mm/s");
        case SpectrumQuantity::Displacement:
            return QStringLiteral("µm");
        default:
            return UnitText();
    }
}

// Creates the four charts and connects zooming, restoring and cursor moves to the drawing methods.
// Needs analysis_ for the unit in the labels, but neither data nor readout labels yet.
void CAnalysisWindow::BuildCharts() {
    overview_ = new COverviewChart;
    overview_->setMinimumHeight(150);
    timeChart_ = new CStudyChart;
    timeChart_->setMinimumHeight(160);
    spectrumChart_ = new CStudyChart;
    spectrumChart_->setMinimumHeight(160);
    spectrogram_ = new CSpectrogramChart;
    spectrogram_->setMinimumHeight(160);
    // Graphs are added in axis order, so graph(0) is X, graph(1) is Y and graph(2) is Z. The
    // drawing methods and SetSeriesShown rely on this.
    for (int axis = 0; axis < 3; ++axis) {
        StyleGraph(timeChart_->addGraph(), axis);
        StyleGraph(spectrumChart_->addGraph(), axis);
    }
    timeChart_->xAxis->setLabel(tr("Time (s)"));
    timeChart_->yAxis->setLabel(tr("Acceleration (%1)").arg(UnitText()));
    spectrumChart_->xAxis->setLabel(tr("Frequency (Hz)"));
    spectrogram_->xAxis->setLabel(tr("Time (s)"));
    spectrogram_->yAxis->setLabel(tr("Frequency (Hz)"));
    // Zooming or panning changes the range, and the traces are then made anew for the visible
    // part. DrawTime sets this range too and so also arrives here.
    connect(timeChart_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { DrawTimeTraces(); });
    // Restoring the extent runs the full drawing method again, since that is where the ranges are
    // computed from the data; no separate copy of the original range is kept.
    timeChart_->SetRestoreExtent([this] { DrawTime(); });
    spectrumChart_->SetRestoreExtent([this] { DrawSpectrum(); });
    connect(timeChart_, &CStudyChart::cursorsMoved, this, [this] { RenewReadouts(); });
    connect(spectrumChart_, &CStudyChart::cursorsMoved, this, [this] { RenewReadouts(); });
}

// Creates both tables without contents; FillTables writes the cells. The seven rows and three
// columns of the statistics must match the arrays there, while the peak table gets its row count
// with each filling.
void CAnalysisWindow::BuildTables() {
    statistics_ = new QTableWidget(7, 3);
    statistics_->setObjectName(QStringLiteral("statisticsTable"));
    peaks_ = new QTableWidget(0, 3);
    peaks_->setObjectName(QStringLiteral("peakTable"));
    for (QTableWidget* table : {statistics_, peaks_}) {
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // The row height follows the font, with 6 pixels to spare, so larger system fonts are not
        // cut off.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    }
    statistics_->setHorizontalHeaderLabels(
        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    statistics_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The amplitude heading is set once, in the acceleration unit. The peaks come from figures_
    // and do not follow the quantity chosen for the spectrum, so SetQuantity need not change it.
    peaks_->setHorizontalHeaderLabels(
        {tr("Axis"), tr("Frequency (Hz)"), tr("Amplitude (%1)").arg(UnitText())});
    peaks_->verticalHeader()->setVisible(false);
}

// Fills the menus and the main toolbar. An action placed in both is one shared object, so its
// checked state, shortcut and tooltip stay the same in either place.
void CAnalysisWindow::BuildActions() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QToolBar* tools = addToolBar(tr("Tools"));
    tools->setObjectName(QStringLiteral("analysisTools"));
    tools->setIconSize(QSize(kToolbarIconWidth, kToolbarIconHeight));

    if (options_.openRecording) {
        QAction* open =
            file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                            tr("&Open recording..."), this, [this] { options_.openRecording(); });
        open->setShortcut(QKeySequence::Open);
        open->setToolTip(tr("Open a recording in a window of its own"));
        tools->addAction(open);
        file->addSeparator();
    }
    const QString csvFilter = tr("CSV files (*.csv)");
    // The first part's file name without its last suffix is the start of the suggested names:
    // "run.01.csv" gives "run.01" and then "run.01_peaks.csv". A recording without parts uses
    // "recording".
    const QString stem =
        QFileInfo(QString::fromStdString(analysis_.recording().parts.empty()
                                             ? std::string("recording")
                                             : analysis_.recording().parts.front().path))
            .completeBaseName();
    // The lambda copies stem and csvFilter, because it runs long after this method has returned.
    // The write step is passed on as a function, so ChooseAndExport can serve the other exports
    // too.
    file->addAction(tr("Export the stretch as &CSV..."), this, [=] {
        ChooseAndExport(tr("Export the stretch"), stem + QStringLiteral("_stretch.csv"), csvFilter,
                        [this](const QString& path) { return ExportStretch(path); });
    });
    file->addAction(tr("Export the &statistics as CSV..."), this, [=] {
        ChooseAndExport(tr("Export the statistics"), stem + QStringLiteral("_statistics.csv"),
                        csvFilter, [this](const QString& path) { return ExportStatistics(path); });
    });
    file->addAction(tr("Export the &peaks as CSV..."), this, [=] {
        ChooseAndExport(tr("Export the peaks"), stem + QStringLiteral("_peaks.csv"), csvFilter,
                        [this](const QString& path) { return ExportPeaks(path); });
    });
    file->addSeparator();
    const struct {
        const char* suffix;
        QString text;
        QString filter;
    } pictures[] = {{"png", tr("Export the charts as P&NG..."), tr("PNG pictures (*.png)")},
                    {"pdf", tr("Export the charts as P&DF..."), tr("PDF documents (*.pdf)")},
                    {"svg", tr("Export the charts as S&VG..."), tr("SVG drawings (*.svg)")}};
    for (const auto& picture : pictures) {
        const QString suffix = QString::fromLatin1(picture.suffix);
        // picture is a reference into a local array, but capturing it by copy copies the entry
        // itself, so its filter is still valid when the action is triggered.
        QAction* action = file->addAction(picture.text, this, [=] {
            ChooseAndExport(tr("Export the charts"), stem + QStringLiteral(".") + suffix,
                            picture.filter, [this, suffix](const QString& path) {
                                // The chosen name only serves as a base: "/out/run.png" becomes
                                // "/out/run", and ExportCharts writes "/out/run-overview.png" and
                                // its companions. The format comes from the menu command, whatever
                                // suffix was typed.
                                const QFileInfo info(path);
                                return ExportCharts(info.dir().filePath(info.completeBaseName()),
                                                    suffix);
                            });
        });
        // Only the PNG export gets an icon and a toolbar button; the PDF and SVG commands stay in
        // the menu.
        if (suffix == QLatin1String("png")) {
            action->setIcon(ToolbarIcon(kCmdExportPicture));
            action->setToolTip(tr("Save every chart as a PNG picture"));
            tools->addAction(action);
        }
    }
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);

    QAction* whole = view->addAction(tr("&Whole recording"), this,
                                     [this] { SetStretch(0, analysis_.DurationSeconds()); });
    whole->setToolTip(tr("Study the whole recording"));
    whole->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    tools->addAction(whole);
    view->addSeparator();
    tools->addSeparator();
    // One entry for each cursor tool, with the chart method that switches it held as a member
    // pointer. This lets the loop below connect them with the same code.
    const struct {
        int command;
        QString text;
        QString tip;
        void (CStudyChart::*set)(bool);
    } cursors[] = {
        {kCmdCrossHair, tr("&Cross-hair"), tr("Show the cross-hair and its readout"),
         &CStudyChart::SetCrossHair},
        {kCmdXRuler, tr("&Horizontal ruler"), tr("Show a horizontal ruler to measure from"),
         &CStudyChart::SetHorizontalRuler},
        {kCmdYRuler, tr("&Vertical ruler"), tr("Show a vertical ruler to measure from"),
         &CStudyChart::SetVerticalRuler}};
    for (const auto& cursor : cursors) {
        QAction* action = view->addAction(ToolbarIcon(cursor.command), cursor.text);
        action->setCheckable(true);
        action->setToolTip(cursor.tip);
        // Copied out of the entry because the array ends with this method, while the connected
        // lambda lives on. It switches both study charts, so the time chart and the spectrum show
        // the same tools.
        const auto set = cursor.set;
        connect(action, &QAction::toggled, this, [this, set](bool on) {
            (timeChart_->*set)(on);
            (spectrumChart_->*set)(on);
        });
        tools->addAction(action);
    }
    view->addSeparator();
    tools->addSeparator();
    const int seriesCommands[3] = {kCmdSeriesX, kCmdSeriesY, kCmdSeriesZ};
    for (int axis = 0; axis < 3; ++axis) {
        QAction* action = view->addAction(ToolbarIcon(seriesCommands[axis]),
                                          tr("Series %1").arg(QLatin1String(kAxisNames[axis])));
        action->setCheckable(true);
        // Checked before the signal is connected, so SetSeriesShown does not run yet. It would use
        // seriesActions_ for this axis, which is only filled at the end of the loop body.
        action->setChecked(true);
        action->setToolTip(tr("Show or hide axis %1").arg(QLatin1String(kAxisNames[axis])));
        connect(action, &QAction::toggled, this,
                [this, axis](bool on) { SetSeriesShown(axis, on); });
        tools->addAction(action);
        seriesActions_[axis] = action;
    }
}

// Builds the second toolbar row with the settings of the spectrum. The choices set here reach only
// the boxes and not settings_, so they have to agree with the defaults of SpectrumSettings used by
// the first analysis.
void CAnalysisWindow::BuildSpectrumBar() {
    addToolBarBreak();
    QToolBar* bar = addToolBar(tr("Spectrum"));
    bar->setObjectName(QStringLiteral("spectrumSettings"));
    const auto addBox = [bar](const QString& caption, QComboBox* box) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        label->setContentsMargins(8, 0, 4, 0);
        bar->addWidget(label);
        bar->addWidget(box);
    };
    windowBox_ = new QComboBox;
    windowBox_->addItem(tr("Rectangular"), static_cast<int>(WindowFunction::Rectangular));
    windowBox_->addItem(tr("Hann"), static_cast<int>(WindowFunction::Hann));
    windowBox_->addItem(tr("Flat-top"), static_cast<int>(WindowFunction::FlatTop));
    windowBox_->setCurrentIndex(1);
    addBox(tr("Window:"), windowBox_);
    segmentBox_ = new QComboBox;
    for (const int length : kSegmentLengths) {
        segmentBox_->addItem(QString::number(length), length);
    }
    segmentBox_->setCurrentIndex(segmentBox_->findData(1024));
    addBox(tr("Segment:"), segmentBox_);
    overlapBox_ = new QComboBox;
    for (const int percent : kOverlapPercents) {
        overlapBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    }
    overlapBox_->setCurrentIndex(overlapBox_->findData(50));
    addBox(tr("Overlap:"), overlapBox_);
    quantityBox_ = new QComboBox;
    // These entries carry no data: the index itself is cast to SpectrumQuantity. Their order must
    // match the enum's values and the quantities array in DrawSpectrum.
    quantityBox_->addItem(tr("Acceleration"));
    quantityBox_->addItem(tr("Velocity"));
    quantityBox_->addItem(tr("Displacement"));
    addBox(tr("Show:"), quantityBox_);
    scaleBox_ = new QComboBox;
    scaleBox_->addItem(tr("Linear"));
    scaleBox_->addItem(tr("Logarithmic"));
    addBox(tr("Amplitude:"), scaleBox_);
    profileBox_ = new QComboBox;
    // Named as the main window names them; the data is the profile's own name.
    for (const SeverityProfile& profile : SeverityProfiles()) {
        profileBox_->addItem(ProfileDisplayName(profile), QString::fromStdString(profile.name));
    }
    profileBox_->setCurrentIndex(
        profileBox_->findData(QString::fromStdString(DefaultSeverityProfile().name)));
    addBox(tr("Severity profile:"), profileBox_);

    // Reads the three boxes together and builds a fresh SpectrumSettings, so a change in one box
    // keeps the choices of the others. An overlap entry of 75 becomes a share of 0.75.
    const auto settingsChanged = [this] {
        SpectrumSettings settings;
        settings.window = static_cast<WindowFunction>(windowBox_->currentData().toInt());
        settings.segmentLength = static_cast<std::size_t>(segmentBox_->currentData().toInt());
        settings.overlapShare = overlapBox_->currentData().toInt() / 100.0;
        SetSpectrumSettings(settings);
    };
    for (QComboBox* box : {windowBox_, segmentBox_, overlapBox_}) {
        connect(box, qOverload<int>(&QComboBox::activated), this, settingsChanged);
    }
    connect(quantityBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetQuantity(static_cast<SpectrumQuantity>(index)); });
    connect(scaleBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetLogarithmic(index == 1); });
    // The index is used directly in SeverityProfiles(), which works because the box was filled
    // from that list in the same order.
    connect(profileBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetProfile(SeverityProfiles()[static_cast<std::size_t>(index)]); });
}

// Bounds the stretch, then renews what depends on it. Analyze must come before DrawTime, which
// takes its rows from figures_.
void CAnalysisWindow::SetStretch(double from, double to) {
    const double end = analysis_.DurationSeconds();
    from_ = std::clamp(from, 0.0, end);
    // Bounded from below by from_, so the end never precedes the start. In a 10 s recording, 8 to
    // 3 becomes the empty stretch 8 to 8, and 4 to 15 becomes 4 to 10.
    to_ = std::clamp(to, from_, end);
    overview_->SetStretch(from_, to_);
    Analyze();
    DrawTime();
}

// Stores the settings and shows them in the boxes, whether they come from the user or from code.
// The spectrogram is redrawn as well because it uses the same settings; the time chart does not
// depend on them.
void CAnalysisWindow::SetSpectrumSettings(const SpectrumSettings& settings) {
    settings_ = settings;
    windowBox_->setCurrentIndex(windowBox_->findData(static_cast<int>(settings.window)));
    const int segment = segmentBox_->findData(static_cast<int>(settings.segmentLength));
    // A length the box does not offer gives -1, and setting that index would blank the box. It
    // then keeps its entry, while the analysis uses the length given.
    if (segment >= 0) {
        segmentBox_->setCurrentIndex(segment);
    }
    // The boxes hold whole percents, so the share is rounded and not cut off: a product just below
    // 75 from floating point arithmetic still finds the entry 75.
    const int overlap =
        overlapBox_->findData(static_cast<int>(std::lround(settings.overlapShare * 100)));
    if (overlap >= 0) {
        overlapBox_->setCurrentIndex(overlap);
    }
    Analyze();
    DrawSpectrogram();
}

// Needs no new analysis: DrawSpectrum converts the amplitudes already held in figures_ to the
// chosen quantity.
void CAnalysisWindow::SetQuantity(SpectrumQuantity quantity) {
    quantity_ = quantity;
    quantityBox_->setCurrentIndex(static_cast<int>(quantity));
    DrawSpectrum();
}

// Changes only how the amplitudes are drawn, including the axis range, so redrawing the spectrum
// is enough.
void CAnalysisWindow::SetLogarithmic(bool logarithmic) {
    logarithmic_ = logarithmic;
    scaleBox_->setCurrentIndex(logarithmic ? 1 : 0);
    DrawSpectrum();
}

// The profile is an input of the analysis, so the figures are computed anew. Neither the time
// chart nor the spectrogram uses it, and both stay as they are.
void CAnalysisWindow::SetProfile(const SeverityProfile& profile) {
    profile_ = profile;
    profileBox_->setCurrentIndex(profileBox_->findData(QString::fromStdString(profile.name)));
    Analyze();
}

// Shows or hides one axis in both charts without removing its data; the tables keep their values
// for it. The axis must be 0 to 2, as it is used directly as an index.
void CAnalysisWindow::SetSeriesShown(int axis, bool shown) {
    shown_[axis] = shown;
    // When called from code, this may emit toggled and enter the method once more. That second
    // call finds the button already in the wanted state, so no further signal follows.
    seriesActions_[axis]->setChecked(shown);
    timeChart_->graph(axis)->setVisible(shown);
    spectrumChart_->graph(axis)->setVisible(shown);
    timeChart_->replot(QCustomPlot::rpQueuedReplot);
    spectrumChart_->replot(QCustomPlot::rpQueuedReplot);
}

void CAnalysisWindow::SetSpectrogramAxis(int axis) {
    // Out of range numbers are bounded, so -1 selects X and 5 selects Z.
    spectrogramAxis_ = std::clamp(axis, 0, 2);
    spectrogramAxisBox_->setCurrentIndex(spectrogramAxis_);
    DrawSpectrogram();
}

}  // namespace velmora
