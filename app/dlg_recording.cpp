// CSV recording from the window: Start/Stop, Browse, the path box, and what the writer
// thread reports back.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "app/control_ids.h"
#include "app/queued_call.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "record/record_file_path.h"

namespace velmora {
namespace {

QString FileNameText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

QString CVelmoraDlg::dataPath() const {
    return FileNameText(dataPath_);
}

QString CVelmoraDlg::recordFilePath() const {
    return FileNameText(recordFilePath_);
}

// The writer thread reports a new file, a failure or rows lost; the window takes them
// over on its own thread, without waiting (the UI thread may be waiting for the writer to
// end).
void CVelmoraDlg::ConnectRecorder() {
    recorder_.SetPathChangedCallback([this](const std::string& path) {
        PostToThreadOf(this, [this, path] { OnRecordPathChanged(path); });
    });
    recorder_.SetFailureCallback([this](const RecordFailure& failure) {
        const QString path = FileNameText(failure.path);
        const QString reason = QString::fromStdString(failure.reason);
        PostToThreadOf(this, [this, path, reason] { OnRecordFailure(path, reason); });
    });
    recorder_.SetRowsLostCallback([this](const std::string& path, std::uint64_t rows) {
        // Also on standard error: rows lost while the window closes have no box to go to.
        qWarning("velmora: %llu rows of the recording are lost (%s could not be written)",
                 static_cast<unsigned long long>(rows), path.c_str());
        const QString file = FileNameText(path);
        PostToThreadOf(this, [this, file, rows] { OnRecordRowsLost(file, rows); });
    });
    recorder_.SetSizeLimitCallback([this](const std::string& path, std::uintmax_t limit) {
        qWarning("velmora: %s cannot grow any more; the recording goes on in new files",
                 path.c_str());
        const QString file = FileNameText(path);
        PostToThreadOf(this, [this, file, limit] { OnRecordSizeLimit(file, limit); });
    });
}

void CVelmoraDlg::ComposeRecordFilePath() {
    recordFilePath_ = BuildRecordFilePath(dataPath_, modelName_.toStdString(),
                                          QDateTime::currentSecsSinceEpoch());
    SetControlText(kCtlRecordPath, recordFilePath());
}

void CVelmoraDlg::OnStartStop() {
    if (!recording_) {
        recording_ = true;
        ComposeRecordFilePath();
        SetControlText(kCtlStartStop, LoadString(kStrStop));
        recorder_.Start(recordFilePath_, unitIsG_);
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
        dataPath_ = QFile::encodeName(QDir::toNativeSeparators(folder)).toStdString();
        WriteSettingBytes(settings_, kPathSetting, QByteArray::fromStdString(dataPath_));
    }
    ComposeRecordFilePath();
    if (recording_) {
        // The following chunks go to the new file, which begins with its header line.
        recorder_.SetFilePath(recordFilePath_);
    }
}

// The file the recording really goes to: another name when the one composed was taken,
// a new file after a rotation.
void CVelmoraDlg::OnRecordPathChanged(const std::string& path) {
    if (closing_) {
        return;
    }
    recordFilePath_ = path;
    SetControlText(kCtlRecordPath, recordFilePath());
}

// Said once per recording (the recorder reports only the first failure).
void CVelmoraDlg::OnRecordFailure(const QString& path, const QString& reason) {
    if (closing_) {
        return;
    }
    ShowMessage(QCoreApplication::translate("Velmora", "The recording cannot be saved to %1: %2")
                        .arg(path, reason) +
                    QLatin1Char('\n') +
                    QCoreApplication::translate("Velmora",
                                                "The rows are kept (up to %1 MB) and written as "
                                                "soon as the file can be written again.")
                        .arg(BacklogMegabytes()),
                QStringLiteral("Message"), QMessageBox::Warning);
}

// Said once per gap in the file: when the rows after it are written, or when the
// recording ends.
void CVelmoraDlg::OnRecordRowsLost(const QString& path, std::uint64_t rows) {
    if (closing_) {
        return;
    }
    ShowMessage(QCoreApplication::translate("Velmora",
                                            "%1 rows of the recording are lost: %2 could not be "
                                            "written while more than %3 MB of rows were waiting.")
                    .arg(QString::number(rows), path, BacklogMegabytes()),
                QStringLiteral("Message"), QMessageBox::Warning);
}

// Said once per recording: no row is lost for it, the files are only smaller.
void CVelmoraDlg::OnRecordSizeLimit(const QString& path, std::uintmax_t limit) {
    if (closing_) {
        return;
    }
    const QString size =
        limit == UINTMAX_MAX
            ? QCoreApplication::translate("Velmora", "the largest size this file system allows")
            : QCoreApplication::translate("Velmora", "the file size limit of %1 bytes")
                  .arg(QString::number(static_cast<qulonglong>(limit)));
    ShowMessage(QCoreApplication::translate(
                    "Velmora", "%1 has reached %2. The recording goes on in new files.")
                    .arg(path, size),
                QStringLiteral("Message"), QMessageBox::Information);
}

QString CVelmoraDlg::BacklogMegabytes() const {
    return QString::number(static_cast<double>(options_.recorderOptions.backlogLimit) / (1 << 20),
                           'g', 3);
}

}  // namespace velmora
