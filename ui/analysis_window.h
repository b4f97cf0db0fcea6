#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "record/recording_analysis.h"

class QAction;
class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;

namespace velmora {

class COverviewChart;
class CStudyChart;
class CSpectrogramChart;

// What an analysis window is given from outside.
struct AnalysisWindowOptions {
    // Config.ini's folder: the window's size is kept there (section "Analysis").
    QString configDir;
    // Where the export dialogs start.
    QString exportDir;
    // The "Open recording" command (the main window's opener); hidden when not set.
    std::function<void()> openRecording;
    // The file to save to, or empty when cancelled; the system's dialog when not set.
    std::function<QString(const QString& title, const QString& suggested, const QString& filter)>
        chooseSaveFile;
    // Shows an error; a message box when not set.
    std::function<void(const QString& text)> showError;
};

// A window of its own for one recording: the overview of each axis with the chosen
// stretch, the time chart of the stretch, its spectrum, the spectrogram of the whole
// recording, the statistics and the highest peaks, and their exports. Every number comes
// from RecordingAnalysis, as `velmora-cli analyze` prints it.
class CAnalysisWindow : public QMainWindow {
    Q_OBJECT
  public:
    CAnalysisWindow(std::shared_ptr<const Recording> recording, QStringList notes,
                    AnalysisWindowOptions options, QWidget* parent = nullptr);
    ~CAnalysisWindow() override;

    // The stretch from..to seconds (bounded to the recording); everything follows it.
    void SetStretch(double from, double to);
    void SetSpectrumSettings(const SpectrumSettings& settings);
    void SetQuantity(SpectrumQuantity quantity);
    void SetLogarithmic(bool logarithmic);
    void SetProfile(const SeverityProfile& profile);
    void SetSeriesShown(int axis, bool shown);
    void SetSpectrogramAxis(int axis);

    // The exports, as the menu's commands run them once a file is chosen.
    [[nodiscard]] bool ExportStretch(const QString& path);
    [[nodiscard]] bool ExportStatistics(const QString& path);
    [[nodiscard]] bool ExportPeaks(const QString& path);
    // Every chart as <base>-overview.<suffix>, -time, -spectrum, -spectrogram.
    [[nodiscard]] bool ExportCharts(const QString& basePath, const QString& suffix);

    // Inspection, for tests and screenshots.
    const RecordingAnalysis& analysis() const { return analysis_; }
    const StretchFigures& figures() const { return figures_; }
    COverviewChart* overview() const { return overview_; }
    CStudyChart* timeChart() const { return timeChart_; }
    CStudyChart* spectrumChart() const { return spectrumChart_; }
    CSpectrogramChart* spectrogram() const { return spectrogram_; }
    QTableWidget* statisticsTable() const { return statistics_; }
    QTableWidget* peakTable() const { return peaks_; }
    QTabWidget* chartTabs() const { return tabs_; }
    QLabel* notesLabel() const { return notesLabel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildCharts();
    void BuildActions();
    void BuildSpectrumBar();
    void BuildTables();
    void RestoreSize();
    void SaveSize() const;
    QString UnitText() const;
    QString QuantityUnit() const;

    void Analyze();  // the figures of the stretch, then every view
    void DrawTime();
    void DrawTimeTraces();
    void DrawSpectrum();
    void DrawSpectrogram();
    void FillTables();
    void RenewReadouts();

    void ChooseAndExport(const QString& title, const QString& suggested, const QString& filter,
                         const std::function<bool(const QString&)>& write);
    void ShowError(const QString& text);

    AnalysisWindowOptions options_;
    RecordingAnalysis analysis_;
    QStringList notes_;
    StretchFigures figures_;
    double from_ = 0;
    double to_ = 0;
    SpectrumSettings settings_;
    SpectrumQuantity quantity_ = SpectrumQuantity::Acceleration;
    bool logarithmic_ = false;
    SeverityProfile profile_;
    std::array<bool, 3> shown_{true, true, true};
    int spectrogramAxis_ = 0;

    COverviewChart* overview_ = nullptr;
    CStudyChart* timeChart_ = nullptr;
    CStudyChart* spectrumChart_ = nullptr;
    CSpectrogramChart* spectrogram_ = nullptr;
    QTableWidget* statistics_ = nullptr;
    QTableWidget* peaks_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* timeReadout_ = nullptr;
    QLabel* spectrumReadout_ = nullptr;
    QLabel* stretchLabel_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QComboBox* windowBox_ = nullptr;
    QComboBox* segmentBox_ = nullptr;
    QComboBox* overlapBox_ = nullptr;
    QComboBox* quantityBox_ = nullptr;
    QComboBox* scaleBox_ = nullptr;
    QComboBox* profileBox_ = nullptr;
    QComboBox* spectrogramAxisBox_ = nullptr;
    std::array<QAction*, 3> seriesActions_{};
    bool drawingTraces_ = false;
};

}  // namespace velmora
