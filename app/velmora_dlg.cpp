#include "velmora_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <memory>

#include "app/bitmap_ids.h"
#include "app/condition_session.h"
#include "app/control_ids.h"
#include "app/desktop_notifier.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/trend_query_worker.h"
#include "app/window_views.h"
#include "record/record_file_path.h"

namespace velmora {

CVelmoraDlg::CVelmoraDlg(DlgOptions options, QWidget* parent)
    : QDialog(parent),
      options_(std::move(options)),
      settings_(QDir(options_.configDir).filePath(QStringLiteral("Config.ini"))),
      languageIndex_(options_.languageIndex),
      backgroundBitmapId_(languageIndex_ == 0 ? kBmpBackgroundChinese : kBmpBackgroundEnglish),
      recorder_(options_.recorderOptions) {
    CreateWindowPhase();
    if (options_.createControls) {
        options_.createControls(this, languageIndex_);
    }
    IndexControls();
    InitDialogPhase();
}

CVelmoraDlg::~CVelmoraDlg() {
    OrderlyClose();
}

void CVelmoraDlg::CreateWindowPhase() {
    // The background picture covers the whole window; nothing is erased before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int id = 0; id < kTimerCount; ++id) {
        timers_[id] = new QTimer(this);
        timers_[id]->setInterval(kTimerSpecs[id].periodMs);
        timers_[id]->setSingleShot(kTimerSpecs[id].oneShot);
        connect(timers_[id], &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    // The session's timers beyond the window's table: trying a lost device again (not
    // used by the window) and the acknowledgement handled after its bytes.
    for (QTimer** timer : {&reopenTimer_, &acknowledgementTimer_}) {
        *timer = new QTimer(this);
        (*timer)->setSingleShot(true);
    }
    connect(reopenTimer_, &QTimer::timeout, this, [this] {
        if (!closing_) {
            session_.OnTimer(SessionTimer::Reopen);
        }
    });
    connect(acknowledgementTimer_, &QTimer::timeout, this, [this] {
        if (!closing_) {
            session_.OnTimer(SessionTimer::Acknowledgement);
        }
    });
    // The sample store builds its x values itself; the snapshot starts as a copy of it.
    frozenSamples_ = session_.measurements().sampleStore;
    dataPath_ = !options_.dataDir.isEmpty()
                    ? QFile::encodeName(options_.dataDir).toStdString()
                    : DefaultDataPath(QFile::encodeName(options_.programFilePath).toStdString());
    session_.measurements().SetRowSink(&recorder_);
    ConnectRecorder();
    answerModeName_ = LoadString(kStrAnswerOutput);
    autoModeName_ = LoadString(kStrAutoOutput);
    openFailedText_ = LoadString(kStrOpenFailed);
}

void CVelmoraDlg::InitDialogPhase() {
    BindControls();            // 1
    AddAboutEntry();           // 2
    SetIcons();                // 3
    CaptureSizes();            // 4
    SetDrawLengthSlider();     // 5
    FormatCurrentRecord();     // 6
    FillPortParameterLists();  // 7
    FillProtocolList();        // 8
    FillOutputRateList();      // 9
    CreateColoursAndFonts();   // 10
    SetUpValueList();          // 11
    SetUpChart();              // 12
    SetUpBitmapButtons();      // 13
    ApplySkin();               // 14
    CreateToolbarHost();       // 15
    LoadSettings();            // 16
    SetUpCondition();
    RegisterTooltips();  // 17
    StartRateTimer();    // 18
    LimitTrafficBox();   // 19
    CaptureLogoRect();   // 20
    CreatePollWorker();  // 21
    initDone_ = true;    // 22
    ApplySizeLimits();
    MoveToOrigin();           // 23
    FocusOpenButton();        // 24
    LayoutControls();         // 25
    OpenSavedPortOrScan();    // 26
    ComposeRecordFilePath();  // 27
    FocusOpenButton();        // 28
    started_ = true;
}

// Step 1: the controls show the bound values, and each notification reaches its handler.
// Lists react to the user's choice only (activated), never to a selection made in code.
void CVelmoraDlg::BindControls() {
    if (auto* radio =
            qobject_cast<QRadioButton*>(Control(languageIndex_ == 0 ? kCtlChinese : kCtlEnglish))) {
        radio->setChecked(true);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(Control(kCtlUnitG))) {
        radio->setChecked(true);
    }
    // The link area is part of the window's picture: the window sees the mouse over it.
    setMouseTracking(true);
    if (QWidget* logo = Control(kCtlLogo)) {
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Every key press of a control passes the window first, so Enter can be swallowed.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    // Once the window is closing, a click or choice that still arrives (an unattended
    // run's timer, a queued event) does nothing: it would start what closing just ended.
    auto onClick = [this](int id, void (CVelmoraDlg::*handler)()) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
            connect(button, &QAbstractButton::clicked, this, [this, handler] {
                if (!closing_) {
                    (this->*handler)();
                }
            });
        }
    };
    auto onActivated = [this](int id, void (CVelmoraDlg::*handler)(int)) {
        if (QComboBox* combo = Combo(id)) {
            connect(combo, &QComboBox::activated, this, [this, handler](int index) {
                if (!closing_) {
                    (this->*handler)(index);
                }
            });
        }
    };
    onClick(kCtlOpen, &CVelmoraDlg::OnOpenClose);
    onActivated(kCtlPort, &CVelmoraDlg::OnPortSelected);
    onActivated(kCtlBaud, &CVelmoraDlg::OnBaudSelected);
    onActivated(kCtlParity, &CVelmoraDlg::OnParitySelected);
    onActivated(kCtlModel, &CVelmoraDlg::OnModelSelected);
    onActivated(kCtlProtocol, &CVelmoraDlg::OnProtocolSelected);
    onActivated(kCtlMode, &CVelmoraDlg::OnModeSelected);
    onClick(kCtlConnect, &CVelmoraDlg::OnConnect);
    onClick(kCtlSetBaud, &CVelmoraDlg::OnSetBaud);
    onClick(kCtlSetOutputRate, &CVelmoraDlg::OnSetOutputRate);
    onClick(kCtlSetAddress, &CVelmoraDlg::OnSetAddress);
    onClick(kCtlSetParity, &CVelmoraDlg::OnSetParity);
    onClick(kCtlSave, &CVelmoraDlg::OnSave);
    onClick(kCtlStartStop, &CVelmoraDlg::OnStartStop);
    onClick(kCtlBrowse, &CVelmoraDlg::OnBrowse);
    // A radio's handler runs once per click, also on the radio already chosen, and once
    // when the radio is switched on without a click (the accessibility bus's toggle action
    // only sets it checked).
    auto onChoice = [this](int id, void (CVelmoraDlg::*handler)()) {
        auto* radio = qobject_cast<QAbstractButton*>(Control(id));
        if (radio == nullptr) {
            return;
        }
        auto handledInClick = std::make_shared<bool>(false);
        connect(radio, &QAbstractButton::pressed, this,
                [handledInClick] { *handledInClick = false; });
        connect(radio, &QAbstractButton::toggled, this, [this, handler, handledInClick](bool on) {
            if (on) {
                *handledInClick = true;
                (this->*handler)();
            }
        });
        connect(radio, &QAbstractButton::clicked, this, [this, handler, handledInClick] {
            if (!*handledInClick) {
                (this->*handler)();
            }
            *handledInClick = false;
        });
    };
    onChoice(kCtlUnitG, &CVelmoraDlg::ApplyUnit);
    onChoice(kCtlUnitMs2, &CVelmoraDlg::ApplyUnit);
    onChoice(kCtlChinese, &CVelmoraDlg::OnLanguageRadio);
    onChoice(kCtlEnglish, &CVelmoraDlg::OnLanguageRadio);
    onClick(kCtlViewSwitch, &CVelmoraDlg::OnViewSwitch);
    if (auto* slider = qobject_cast<QSlider*>(Control(kCtlDrawLength))) {
        connect(slider, &QSlider::valueChanged, this, &CVelmoraDlg::OnDrawLengthSlider);
    }
    if (QComboBox* address = Combo(kCtlAddress); address && address->lineEdit()) {
        connect(address->lineEdit(), &QLineEdit::textEdited, this,
                &CVelmoraDlg::ShowAddressValidity);
    }
}

// Step 2: Qt windows have no system menu, so the About entry has no place to go.
void CVelmoraDlg::AddAboutEntry() {}

void CVelmoraDlg::SetIcons() {
    setWindowIcon(QApplication::windowIcon());
}

void CVelmoraDlg::SetDrawLengthSlider() {
    if (auto* slider = qobject_cast<QSlider*>(Control(kCtlDrawLength))) {
        slider->setValue(100);
    }
}

void CVelmoraDlg::FormatCurrentRecord() {
    session_.measurements().FormatRecord();
}

void CVelmoraDlg::StartRateTimer() {
    StartTimer(kTimerRate);
}

void CVelmoraDlg::LimitTrafficBox() {
    if (auto* box = dynamic_cast<TrafficBoxView*>(Control(kCtlTrafficBox))) {
        logBox_.Attach(box);
    }
}

void CVelmoraDlg::CreatePollWorker() {
    workerPeriodMs_ = kDetectedPollPeriodMs;
    workerSuspended_ = true;
    pollWorker_.Create([this] { PollCycle(); },
                       [this] { return std::chrono::milliseconds(workerPeriodMs_.load()); });
}

void CVelmoraDlg::FocusOpenButton() {
    if (QWidget* open = Control(kCtlOpen)) {
        open->setFocus();
    }
}

// A first start (no port chosen yet) opens nothing: the user picks the port.
void CVelmoraDlg::OpenSavedPortOrScan() {
    const bool portChosen = ReadSetting(settings_, kComSetting) != kNoPortChosen;
    if (SelectSavedPort()) {
        OnOpenClose();
    } else if (portChosen && portsToScan_ != 0) {
        ScanPorts();
    }
}

void CVelmoraDlg::done(int result) {
    OrderlyClose();
    QDialog::done(result);
}

void CVelmoraDlg::OrderlyClose() {
    if (closing_) {
        return;
    }
    closing_ = true;
    pollWorker_.Stop();
    // No more rows; what the buffers hold is written out before the window goes.
    session_.measurements().SetRowSink(nullptr);
    recorder_.Finish();
    recording_ = false;
    for (QTimer* timer : timers_) {
        timer->stop();
    }
    session_.Close();
    portOpen_ = false;
    // The trend's last seconds are written out; a reading under way is waited for.
    trendQueries_.reset();
    if (condition_) {
        condition_->Finish(QDateTime::currentMSecsSinceEpoch());
    }
}

// Enter never presses a button or ends the window (see also eventFilter); Escape closes
// it the orderly way.
void CVelmoraDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CVelmoraDlg::eventFilter(QObject* watched, QEvent* event) {
    if (ShowHelpTip(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CVelmoraDlg::StartTimer(int id) {
    timers_[id]->start();
}

void CVelmoraDlg::KillTimer(int id) {
    if (timers_[id]->isActive()) {  // the reply timer is stopped once per frame
        timers_[id]->stop();
    }
}

void CVelmoraDlg::OnTimer(int id) {
    if (closing_) {
        return;
    }
    switch (id) {
        case kTimerModeDetect:
            session_.OnTimer(SessionTimer::ModeDetect);
            break;
        case kTimerDisplay:
            OnDisplayTimer();
            break;
        case kTimerRate:
            OnRateTimer();
            break;
        case kTimerReplyTimeout:
            session_.OnTimer(SessionTimer::ReplyTimeout);
            break;
        case kTimerLogFlush:
            OnLogFlushTimer();
            break;
        case kTimerModeDecide:
            session_.OnTimer(SessionTimer::ModeDecide);
            break;
        case kTimerSpectrum:
            OnSpectrumTimer();
            break;
        case kTimerConfigAnswer:
            session_.OnTimer(SessionTimer::CommandAnswer);
            break;
        default:
            break;
    }
}

// Every control is named "ctl<id>" by whoever made it; the table is built once, after
// they are all there, so that a lookup on every timer tick searches nothing.
void CVelmoraDlg::IndexControls() {
    controls_.clear();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        bool isNumber = false;
        const int id = name.mid(3).toInt(&isNumber);
        if (name.startsWith(QLatin1String("ctl")) && isNumber) {
            controls_.emplace(id, child);
        }
    }
}

QWidget* CVelmoraDlg::Control(int id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

ValueListView* CVelmoraDlg::ValueList() const {
    return dynamic_cast<ValueListView*>(Control(kCtlValueList));
}

QComboBox* CVelmoraDlg::Combo(int id) const {
    return qobject_cast<QComboBox*>(Control(id));
}

QString CVelmoraDlg::ControlText(int id) const {
    QWidget* control = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

void CVelmoraDlg::SetControlText(int id, const QString& text) {
    QWidget* control = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

DlgState CVelmoraDlg::State() const {
    if (closing_) {
        return DlgState::Closing;
    }
    if (!started_) {
        return DlgState::Starting;
    }
    if (!portOpen_) {
        return DlgState::Idle;
    }
    if (session_.outputMode() == OutputMode::Auto) {
        return DlgState::AutoOutput;
    }
    return session_.pollingActive() ? DlgState::AnswerPolling : DlgState::Detecting;
}

void CVelmoraDlg::ShowMessage(const QString& text, const QString& caption, QMessageBox::Icon icon) {
    if (options_.showMessage) {
        options_.showMessage({text, caption, icon});
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

void CVelmoraDlg::PostMessageBox(const QString& text, const QString& caption,
                                 QMessageBox::Icon icon, std::function<void()> afterwards) {
    QMetaObject::invokeMethod(
        this,
        [this, text, caption, icon, afterwards = std::move(afterwards)] {
            ShowMessage(text, caption, icon);
            if (afterwards) {
                afterwards();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace velmora
