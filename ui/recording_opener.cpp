/*
 * Takes recordings from the button, a drop or the start-up file list through one queue to an
 * analysis window. Open adds a request and StartNext hands the front one to the loader, with
 * current_ marking the reading in progress. OnFinished frees current_, acts on the outcome and
 * schedules StartNext again. Some outcomes put work back at the front of the queue: the same
 * request with a decoding, or one request per file. An event filter on the window and the chart's
 * tool bar serves drops and keeps the button in place.
 */
#include "recording_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include "app/control_ids.h"
#include "app/recording_loader.h"
#include "ui/analysis_window.h"
#include "ui/traffic_log_dialog.h"

namespace velmora {
namespace {

// The progress bar counts in thousandths.
constexpr int kProgressSteps = 1000;
// A reading shorter than this shows no progress dialog.
constexpr int kProgressDelayMs = 300;
// Room between the button and the chart's tool bar.
constexpr int kButtonGap = 8;

// Keeps the URLs that name local files and skips others, such as web links. An empty result tells
// the event filter that the drag is not for the opener.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// The paths are encoded the way the file system expects them, so names with non-ASCII letters
// still open through the loader's std::string interface.
std::vector<std::string> StdPaths(const QStringList& paths) {
    std::vector<std::string> out;
    for (const QString& path : paths) {
        out.push_back(QFile::encodeName(path).toStdString());
    }
    return out;
}

}  // namespace

// The loader is a child of the opener and the opener a child of the window, so both go with the
// window. The button belongs to the window but to no layout, which is why PlaceButton has to
// position it by hand.
CRecordingOpener::CRecordingOpener(QWidget* window, RecordingOpenerOptions options)
    : QObject(window),
      window_(window),
      options_(std::move(options)),
      loader_(new RecordingLoader(this)),
      button_(new QToolButton(window)) {
    setObjectName(QStringLiteral("recordingOpener"));
    connect(loader_, &RecordingLoader::progressed, this, &CRecordingOpener::OnProgress);
    connect(loader_, &RecordingLoader::finished, this, &CRecordingOpener::OnFinished);

    button_->setObjectName(QStringLiteral("openRecording"));
    button_->setIcon(window->style()->standardIcon(QStyle::SP_DialogOpenButton));
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setAutoRaise(true);
    button_->setText(tr("Open recording"));
    button_->setToolTip(
        tr("Open a recording (CSV files or a traffic log) to study it in a "
           "window of its own; files can also be dropped on this window"));
    button_->setAccessibleName(button_->text());
    // Reachable with the Tab key, but a click does not take the keyboard focus from the widget
    // that has it.
    button_->setFocusPolicy(Qt::TabFocus);
    connect(button_, &QToolButton::clicked, this, &CRecordingOpener::ChooseAndOpen);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    button_->show();

    // Without this Qt delivers no drag or drop events to the window, and the filter below would
    // have none to handle.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The button stands left of the chart's tool bar and follows it.
    for (const char* name : {"chartToolbar", "ctl1070"}) {
        // A bar has to exist by now to be watched. PlaceButton looks its bar up afresh on every
        // call.
        if (QWidget* bar = window->findChild<QWidget*>(QString::fromLatin1(name))) {
            bar->installEventFilter(this);
        }
    }
    PlaceButton();
}

CRecordingOpener::~CRecordingOpener() = default;

// True from the moment StartNext takes a request until OnFinished moves it out. Requests that
// merely wait in the queue do not count.
bool CRecordingOpener::Busy() const {
    return current_.has_value();
}

void CRecordingOpener::PlaceButton() {
    QWidget* bar = window_->findChild<QWidget*>(QStringLiteral("chartToolbar"));
    if (bar == nullptr) {
        bar = window_->findChild<QWidget*>(QStringLiteral("ctl%1").arg(kCtlToolbarArea));
    }
    button_->adjustSize();
    // With no tool bar to follow, the button goes to the window's top left corner.
    if (bar == nullptr) {
        button_->move(kButtonGap, kButtonGap);
        return;
    }
    // The bar may be nested in other widgets, so its corner is converted to the window's
    // coordinates, which the button's position uses.
    const QPoint topLeft = bar->mapTo(window_, QPoint(0, 0));
    const int height = std::max(bar->height(), button_->sizeHint().height());
    button_->resize(button_->sizeHint().width(), height);
    // The button ends one gap left of the bar and is centred on its height. A bar at (200, 10)
    // that is 24 high and a button of 110 by 30 give x = 200 - 110 - 8 = 82 and y = 10 + (24 - 30)
    // / 2 = 7.
    button_->move(topLeft.x() - button_->width() - kButtonGap,
                  topLeft.y() + (bar->height() - height) / 2);
    button_->raise();
}

// Drag events are consumed when they carry local files; otherwise they go on to the window's own
// handling. Size and layout events just move the button and are passed on, since the widgets still
// need them.
bool CRecordingOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Drag enter and drag move events both derive from QDropEvent, so one cast serves
                // the two cases.
                auto* drag = static_cast<QDropEvent*>(event);
                if (!LocalFiles(drag->mimeData()).isEmpty()) {
                    drag->acceptProposedAction();
                    return true;
                }
                break;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList files = LocalFiles(drop->mimeData());
                if (!files.isEmpty()) {
                    drop->acceptProposedAction();
                    Open(files);
                    return true;
                }
                break;
            }
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::LayoutRequest:
                PlaceButton();
                break;
            default:
                break;
        }
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        PlaceButton();
    }
    return QObject::eventFilter(watched, event);
}

void CRecordingOpener::ChooseAndOpen() {
    QStringList files;
    if (options_.chooseFiles) {
        files = options_.chooseFiles();
    } else {
        files = QFileDialog::getOpenFileNames(
            window_, tr("Open recording"), QString(),
            tr("Recordings and traffic logs (*.csv *.txt *.log);;All files (*)"));
    }
    if (!files.isEmpty()) {
        Open(files);
    }
}

// Paths are made absolute before duplicates are removed, so "a.csv" and "./../data/a.csv" style
// spellings are resolved against the present working directory at the time of the call, not when
// the request leaves the queue.
void CRecordingOpener::Open(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        files << QFileInfo(path).absoluteFilePath();
    }
    files.removeDuplicates();
    if (files.isEmpty()) {
        return;
    }
    queue_.push_back({files, std::nullopt, {}});
    if (!Busy()) {
        StartNext();
    }
}

// Leaves current_ alone: the request is released in OnFinished, once the loader reports its end.
void CRecordingOpener::CancelReading() {
    loader_->Cancel();
}

void CRecordingOpener::StartNext() {
    // Runs from Open and from the timer set in OnFinished. Open may already have started a reading
    // before that timer fires, so the check keeps a second one from starting.
    if (Busy() || queue_.empty()) {
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    RecordingReadOptions options;
    // Empty on a first attempt. It holds the user's choice when OnFinished has put the request
    // back after asking for a decoding.
    options.trafficLog = current_->decoding;
    if (!loader_->Start(StdPaths(current_->paths), std::move(options))) {
        current_.reset();
        return;
    }
    QStringList names;
    for (const QString& path : current_->paths) {
        names << QFileInfo(path).fileName();
    }
    // The dialog is built for the first reading and reused by later ones, so its Cancel signal is
    // connected once.
    if (progress_ == nullptr) {
        // Not modal: the main window goes on drawing and recording meanwhile.
        progress_ = new QProgressDialog(window_);
        progress_->setObjectName(QStringLiteral("readingProgress"));
        progress_->setWindowModality(Qt::NonModal);
        // Otherwise the dialog would reset or close itself on reaching the full value, though the
        // result is still to come. OnFinished puts it away instead.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setRange(0, kProgressSteps);
        progress_->setMinimumDuration(kProgressDelayMs);
        progress_->setWindowTitle(tr("Open recording"));
        connect(progress_, &QProgressDialog::canceled, this, &CRecordingOpener::CancelReading);
    }
    progress_->setLabelText(tr("Reading %1 ...").arg(names.join(QStringLiteral(", "))));
    progress_->setValue(0);
}

void CRecordingOpener::OnProgress(double fraction, qulonglong rows) {
    // The loader is started before the first dialog is created, and a report can also find no
    // request under way; both are ignored.
    if (progress_ == nullptr || !Busy()) {
        return;
    }
    // The fraction runs from 0 to 1 and is cut to whole steps: 0.4567 becomes 456 of 1000.
    progress_->setValue(static_cast<int>(fraction * kProgressSteps));
    QStringList names;
    for (const QString& path : current_->paths) {
        names << QFileInfo(path).fileName();
    }
    progress_->setLabelText(
        tr("Reading %1 ... %2 rows").arg(names.join(QStringLiteral(", "))).arg(rows));
}

// Needs the request that StartNext placed in current_. It is moved out and current_ cleared before
// anything else, so Busy is already false while messages, dialogs and signal handlers run.
void CRecordingOpener::OnFinished() {
    RecordingReadResult result = loader_->TakeResult();
    Request request = std::move(*current_);
    current_.reset();
    if (progress_ != nullptr) {
        progress_->reset();
        // With auto close off, reset alone does not hide the dialog.
        progress_->hide();
    }
    switch (result.outcome) {
        case ReadOutcome::Done: {
            if (result.recording.Rows() == 0) {
                // A header line and nothing more: a recording only just started.
                ShowMessage(
                    tr("%1 holds no rows yet.").arg(QFileInfo(request.paths.front()).fileName()));
                emit readingEnded();
                break;
            }
            // Notes carried by the request, such as why the file was opened on its own, come
            // before those about the reading itself.
            QStringList notes = request.notes;
            for (const std::string& note : ReadingNotes(result.recording)) {
                notes << QString::fromStdString(note);
            }
            AnalysisWindowOptions options;
            options.configDir = options_.configDir;
            // Exports start out in the folder of the first file read.
            options.exportDir = QFileInfo(request.paths.front()).absolutePath();
            options.openRecording = [this] { ChooseAndOpen(); };
            if (options_.showMessage) {
                options.showError = options_.showMessage;
            }
            auto* analysis =
                new CAnalysisWindow(std::make_shared<const Recording>(std::move(result.recording)),
                                    notes, std::move(options), window_);
            analysis->setAttribute(Qt::WA_DeleteOnClose);
            // Analysis windows delete themselves on closing, which turns their QPointers null. The
            // dead entries are dropped here, so between openings the list can still hold nulls.
            windows_.removeAll(nullptr);
            windows_ << analysis;
            analysis->show();
            analysis->raise();
            emit windowOpened(analysis);
            break;
        }
        case ReadOutcome::NeedsDecoding: {
            const QString file = QFileInfo(request.paths.front()).fileName();
            const auto decoding = options_.askDecoding ? options_.askDecoding(request.paths.front())
                                                       : CTrafficLogDialog::Ask(file, window_);
            if (decoding) {
                request.decoding = decoding;
                // Back to the front with its notes kept, so the same files are read again, now
                // with the decoding, before anything that was queued later.
                queue_.push_front(std::move(request));
            } else {
                emit readingEnded();
            }
            break;
        }
        case ReadOutcome::PartsDoNotJoin:
            // A single file cannot be split any further; queueing it again would just repeat the
            // same reading, so the message is shown instead.
            if (request.paths.size() < 2) {
                ShowMessage(QString::fromStdString(result.message));
                emit readingEnded();
                break;
            }
            {
                // Several recordings: each in a window of its own, saying why.
                const QString why = QString::fromStdString(result.message);
                // Pushing to the front reverses the order, so the files are walked from last to
                // first. For A, B, C the pushes are C, B, A and the queue then starts A, B, C.
                for (auto path = request.paths.rbegin(); path != request.paths.rend(); ++path) {
                    queue_.push_front(
                        {{*path},
                         std::nullopt,
                         {tr("opened on its own, not as part of one recording: %1").arg(why)}});
                }
                break;
            }
        case ReadOutcome::Cancelled:
            emit readingEnded();
            break;
        default:
            ShowMessage(QString::fromStdString(result.message));
            emit readingEnded();
            break;
    }
    // The next reading starts after the message and dialogs above are done with.
    QTimer::singleShot(0, this, &CRecordingOpener::StartNext);
}

void CRecordingOpener::ShowMessage(const QString& text) {
    if (options_.showMessage) {
        options_.showMessage(text);
        return;
    }
    QMessageBox::warning(window_, QStringLiteral("Message"),
                         tr("The recording cannot be opened: %1").arg(text));
}

// The opener is owned by the window through its QObject parent, so the pointer need not be kept.
void AttachRecordingOpener(QWidget* window, const QStringList& files) {
    RecordingOpenerOptions options;
    // Resolved against the working directory at this call, not the program's own folder: started
    // in /opt/app/bin it means /opt/app/config.
    options.configDir = QDir::current().absoluteFilePath(QStringLiteral("../config"));
    auto* opener = new CRecordingOpener(window, std::move(options));
    if (!files.isEmpty()) {
        // Once the window's event loop runs.
        QTimer::singleShot(0, opener, [opener, files] { opener->Open(files); });
    }
}

}  // namespace velmora
