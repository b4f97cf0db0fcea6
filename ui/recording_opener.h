#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "record/recording_reader.h"

class QProgressDialog;
class QToolButton;
class QWidget;

namespace velmora {

class CAnalysisWindow;
class RecordingLoader;

// What the opener is given from outside (tests replace the dialogs).
struct RecordingOpenerOptions {
    QString configDir;  // Config.ini's folder: the analysis windows keep their size there
    // The files chosen to open; empty when cancelled. The system's file dialog when not set.
    std::function<QStringList()> chooseFiles;
    // How a traffic log is decoded; nothing when cancelled. CTrafficLogDialog when not set.
    std::function<std::optional<TrafficLogDecoding>(const QString& file)> askDecoding;
    // Tells the user why a file did not open; a message box when not set.
    std::function<void(const QString& text)> showMessage;
};

// Opens recordings from the main window: its "Open recording" button beside the chart's
// tool bar, files dropped on it, and the files named with --open. Each reading runs on a
// thread of its own behind a progress dialog with Cancel, one at a time; each recording
// opens in an analysis window of its own.
class CRecordingOpener : public QObject {
    Q_OBJECT
  public:
    CRecordingOpener(QWidget* window, RecordingOpenerOptions options);
    ~CRecordingOpener() override;

    // Reads `paths` as one recording (the rotated parts of one). Files that are not parts
    // of one recording are opened one by one. Queued while a reading is under way.
    void Open(const QStringList& paths);
    // The "Open recording" command: asks for files, then opens them.
    void ChooseAndOpen();
    // Cancels the reading under way, as its progress dialog's Cancel does.
    void CancelReading();

    bool Busy() const;
    QToolButton* openButton() const { return button_; }
    const QList<QPointer<CAnalysisWindow>>& windows() const { return windows_; }

  signals:
    void windowOpened(CAnalysisWindow* window);
    // A reading ended without a window: refused (the message said), cancelled or declined.
    void readingEnded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Request {
        QStringList paths;
        std::optional<TrafficLogDecoding> decoding;
        QStringList notes;  // said in the window, such as why files were opened one by one
    };
    void StartNext();
    void OnProgress(double fraction, qulonglong rows);
    void OnFinished();
    void PlaceButton();
    void ShowMessage(const QString& text);

    QWidget* window_;
    RecordingOpenerOptions options_;
    RecordingLoader* loader_;
    QToolButton* button_;
    QProgressDialog* progress_ = nullptr;
    std::deque<Request> queue_;
    std::optional<Request> current_;
    QList<QPointer<CAnalysisWindow>> windows_;
};

// Gives the main window its opener (button, drops) and opens `files` once it is shown.
void AttachRecordingOpener(QWidget* window, const QStringList& files);

}  // namespace velmora
