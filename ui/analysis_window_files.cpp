// The analysis window's files: the exports and the size kept in Config.ini.
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include "app/ini_file.h"
#include "record/stretch_export.h"
#include "ui/analysis_window.h"
#include "ui/overview_chart.h"
#include "ui/spectrogram_chart.h"
#include "ui/study_chart.h"

namespace velmora {
namespace {

const QString kSizeSection = QStringLiteral("Analysis");
const QSize kDefaultSize(1200, 820);
// The lower limit for a restored size and also for resizing by hand, as RestoreSize sets it as the
// window's minimum.
const QSize kSmallestSize(640, 480);

}  // namespace

// Writes the rows found by the last Analyze, so the file matches the stretch on screen. On failure
// the error has already been shown when false is returned.
bool CAnalysisWindow::ExportStretch(const QString& path) {
    std::string error;
    if (!ExportStretchCsv(analysis_.recording(), figures_.rows, path.toStdString(), error)) {
        ShowError(QString::fromStdString(error));
        return false;
    }
    return true;
}

bool CAnalysisWindow::ExportStatistics(const QString& path) {
    std::string error;
    if (!WriteTextFile(path.toStdString(), StatisticsCsv(figures_), error)) {
        ShowError(QString::fromStdString(error));
        return false;
    }
    return true;
}

bool CAnalysisWindow::ExportPeaks(const QString& path) {
    std::string error;
    if (!WriteTextFile(path.toStdString(), PeaksCsv(figures_), error)) {
        ShowError(QString::fromStdString(error));
        return false;
    }
    return true;
}

// Writes the four charts in turn and stops at the first failure. Pictures saved before that remain
// on disk.
bool CAnalysisWindow::ExportCharts(const QString& basePath, const QString& suffix) {
    const struct {
        const char* name;
        QCustomPlot* chart;
    } charts[] = {{"overview", overview_},
                  {"time", timeChart_},
                  {"spectrum", spectrumChart_},
                  {"spectrogram", spectrogram_}};
    for (const auto& chart : charts) {
        const QString path =
            QStringLiteral("%1-%2.%3").arg(basePath, QLatin1String(chart.name), suffix);
        if (!SaveChartPicture(chart.chart, path)) {
            ShowError(tr("The chart cannot be saved to %1.").arg(path));
            return false;
        }
    }
    return true;
}

// Asks for a file and runs the given export on it; an empty path means cancelled and nothing is
// written.
void CAnalysisWindow::ChooseAndExport(const QString& title, const QString& suggested,
                                      const QString& filter,
                                      const std::function<bool(const QString&)>& write) {
    const QString start = QDir(options_.exportDir.isEmpty() ? QDir::homePath() : options_.exportDir)
                              .filePath(suggested);
    const QString path = options_.chooseSaveFile
                             ? options_.chooseSaveFile(title, start, filter)
                             : QFileDialog::getSaveFileName(this, title, start, filter);
    if (!path.isEmpty()) {
        // Remembered before writing, so the next dialog starts in this folder even if the export
        // fails. The result of write is dropped because the export methods report their own
        // errors.
        options_.exportDir = QFileInfo(path).absolutePath();
        (void)write(path);
    }
}

void CAnalysisWindow::ShowError(const QString& text) {
    if (options_.showError) {
        options_.showError(text);
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Message"), text);
}

// Reads the saved size, or 1200 by 820 when there is none, and fits it to the screen.
void CAnalysisWindow::RestoreSize() {
    const CIniFile settings(QDir(options_.configDir).filePath(QStringLiteral("Config.ini")));
    QSize size(settings.GetInt(QStringLiteral("WIDTH"), kDefaultSize.width(), kSizeSection),
               settings.GetInt(QStringLiteral("HEIGHT"), kDefaultSize.height(), kSizeSection));
    if (const QScreen* screen = this->screen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    setMinimumSize(kSmallestSize);
    // The minimum is applied after the screen's limit and so wins: a saved 300 by 200 opens as 640
    // by 480, even on a smaller screen.
    resize(size.expandedTo(kSmallestSize));
}

void CAnalysisWindow::SaveSize() const {
    // A maximised or full screen size is not stored, so the last normal size stays in the file.
    if (options_.configDir.isEmpty() || isMaximized() || isFullScreen()) {
        return;
    }
    CIniFile settings(QDir(options_.configDir).filePath(QStringLiteral("Config.ini")));
    (void)settings.SetInt(QStringLiteral("WIDTH"), width(), kSizeSection);
    (void)settings.SetInt(QStringLiteral("HEIGHT"), height(), kSizeSection);
}

// Saves while the window still has its size and state, before the base class handles the event.
void CAnalysisWindow::closeEvent(QCloseEvent* event) {
    SaveSize();
    QMainWindow::closeEvent(event);
}

}  // namespace velmora
