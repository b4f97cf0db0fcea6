// CSV recording from the window: Start/Stop, Browse, the path box, and what the writer
// thread reports back.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>

#include "app/control_ids.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "record/record_file_path.h"

namespace velmora {

// The writer thread reports a new file or a failure; the window takes both over on its
// own thread, without waiting (the UI thread may be waiting for the writer to end).
void CVelmoraDlg::ConnectRecorder() {
    recorder_.SetPathChangedCallback([this](const std::string& path) {
        const QString newPath = QString::fromStdString(path);
        QMetaObject::invokeMethod(
            this, [this, newPath] { OnRecordPathChanged(newPath); }, Qt::QueuedConnection);
    });
    recorder_.SetFailureCallback([this](const RecordFailure& failure) {
        const QString path = QString::fromStdString(failure.path);
        const QString reason = QString::fromStdString(failure.reason);
        QMetaObject::invokeMethod(
            this, [this, path, reason] { OnRecordFailure(path, reason); }, Qt::QueuedConnection);
    });
}

void CVelmoraDlg::ComposeRecordFilePath() {
    recordFilePath_ = QString::fromStdString(BuildRecordFilePath(
        dataPath_.toStdString(), modelName_.toStdString(), QDateTime::currentSecsSinceEpoch()));
    SetControlText(kCtlRecordPath, recordFilePath_);
}

void CVelmoraDlg::OnStartStop() {
    if (!recording_) {
        recording_ = true;
        ComposeRecordFilePath();
        SetControlText(kCtlStartStop, LoadString(kStrStop));
        recorder_.Start(recordFilePath_.toStdString(), unitIsG_);
        return;
    }
    SetControlText(kCtlStartStop, LoadString(kStrStart));
    recording_ = false;
    // The writer writes out every row gathered so far, then ends.
    recorder_.Stop();
}

void CVelmoraDlg::OnBrowse() {
    const QString title = QStringLiteral("Please select the data storage path");
    const QString folder = options_.chooseFolder
                               ? options_.chooseFolder(title)
                               : QFileDialog::getExistingDirectory(nullptr, title, QDir::homePath(),
                                                                   QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        dataPath_ = QDir::toNativeSeparators(folder);
        settings_.SetString(QStringLiteral("PATH"), dataPath_);
    }
    ComposeRecordFilePath();
    if (recording_) {
        // The following chunks go to the new file, which begins with its header line.
        recorder_.SetFilePath(recordFilePath_.toStdString());
    }
}

void CVelmoraDlg::OnRecordPathChanged(const QString& path) {
    if (closing_) {
        return;
    }
    recordFilePath_ = path;
    SetControlText(kCtlRecordPath, recordFilePath_);
}

// Said once per recording (the recorder reports only the first failure).
void CVelmoraDlg::OnRecordFailure(const QString& path, const QString& reason) {
    if (closing_) {
        return;
    }
    ShowMessage(QCoreApplication::translate("Velmora", "The recording cannot be saved to %1: %2")
                    .arg(path, reason),
                QStringLiteral("Message"), QMessageBox::Warning);
}

}  // namespace velmora
