#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/condition_settings.h"
#include "app/ini_file.h"
#include "app/log_box.h"
#include "app/poll_worker.h"
#include "app/spectra_data.h"
#include "app/trend_plot.h"
#include "app/window_timers.h"
#include "record/csv_recorder.h"
#include "serial/sensor_session.h"
#include "serial/serial_port.h"

class QComboBox;

namespace velmora {
class ValueListView;
class ChartView;
class ToolbarView;
class ViewSwitchView;
class BackgroundView;
class AlarmIndicatorView;
class ConditionSession;
class DesktopNotifier;
class TrendQueryWorker;
struct ConditionSecond;
struct TrendAnswer;
}  // namespace velmora

namespace velmora {

// A message box as the user sees it.
struct UserMessage {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// What the window is given from outside: where its files are, its language, how its
// controls are made, and (for tests) how ports are listed and messages shown.
struct DlgOptions {
    QString configDir;        // holds Config.ini and skin.qss ("../config" seen from bin/)
    QString programFilePath;  // the program file; "data" beside its folder is the default
    QString dataDir;          // when set, the default recording folder instead
    QString pictureDir = QStringLiteral("../picture");  // where saved charts go
    int languageIndex = 1;                              // 0 Chinese, 1 English
    // Creates every control of the window as a child of the dialog.
    std::function<void(QWidget* dialog, int languageIndex)> createControls;
    // The serial devices the system lists; Qt SerialPort's list when not set.
    std::function<QStringList()> systemPorts;
    // Shows a message box and returns when it is closed; a modal QMessageBox when not set.
    std::function<void(const UserMessage&)> showMessage;
    // The folder picker of Browse: the chosen folder, or empty when cancelled; the system's
    // folder dialog when not set.
    std::function<QString(const QString& title)> chooseFolder;
    // The recorder's timings (tests shorten them).
    CsvRecorderOptions recorderOptions;
    // Opens a web address with the desktop's handler; QDesktopServices when not set.
    std::function<void(const QUrl&)> openUrl;
    // The session bus the alarm notifications go to; the user's when empty (tests name their
    // own).
    QString notificationBus;
};

// The controller's states as the user meets them.
enum class DlgState { Starting, Idle, Detecting, AnswerPolling, AutoOutput, Closing };

// The main window and its controller: all run-time state, the timers, the poll worker, and
// the start-up and shutdown sequences. Handlers are short; talking to the sensor is the
// session's (serial/), measuring is the core's (protocol/). The window is the session's
// clock (its timer table and poll worker) and hears what the session has to say.
class CVelmoraDlg : public QDialog, private SessionClock, private SessionListener {
    Q_OBJECT
  public:
    explicit CVelmoraDlg(DlgOptions options, QWidget* parent = nullptr);
    ~CVelmoraDlg() override;

    // The orderly close: worker stopped and joined, no more recording rows, timers
    // stopped, port closed. Every way of closing the window runs it once.
    void done(int result) override;

    // Inspection, for the window's own tests.
    QWidget* Control(int id) const;
    DlgState State() const;
    const ReceiveLink& link() const { return session_.link(); }
    const LogBox& logBox() const { return logBox_; }
    const Measurements& measurements() const { return session_.measurements(); }
    bool portOpen() const { return portOpen_; }
    bool pollingActive() const { return session_.pollingActive(); }
    bool workerSuspended() const { return workerSuspended_; }
    OutputMode outputMode() const { return session_.outputMode(); }
    int comPort() const { return comPort_; }
    int baudRate() const { return baudRate_; }
    char parityLetter() const { return parityLetter_; }
    int portsToScan() const { return portsToScan_; }
    uint8_t busAddress() const { return session_.context().busAddress; }
    int protocolIndex() const { return session_.context().protocolIndex; }
    int modelIndex() const { return session_.context().modelIndex; }
    const QString& modelName() const { return modelName_; }
    // The recording folder and file as shown (their names decoded for the eye).
    QString dataPath() const;
    QString recordFilePath() const;
    int measuredRate() const { return session_.channel().rateMeter().measuredRate; }
    bool timerActive(int id) const { return timers_[id]->isActive(); }
    const CIniFile& settings() const { return settings_; }
    const ConfigCommands& config() const { return session_.config(); }
    int pollPeriodMs() const { return static_cast<int>(session_.pollPeriod().count()); }
    const QString& addressText() const { return addressText_; }
    bool recording() const { return recording_; }
    bool unitIsG() const { return unitIsG_; }
    const CsvRecorder& recorder() const { return recorder_; }
    bool drawing() const { return drawing_; }
    int drawLength() const { return drawLength_; }
    ChartViewKind chartView() const { return chartView_; }
    const SampleStore& frozenSamples() const { return frozenSamples_; }
    FrequencyEstimator& estimator() { return session_.channel().estimator(); }
    const QSize& windowSize() const { return windowSize_; }
    const QSize& clientSize() const { return clientSize_; }
    const QSize& screenSize() const { return screenSize_; }
    const QRect& logoRect() const { return logoRect_; }
    int backgroundBitmapId() const { return backgroundBitmapId_; }
    // The machine's condition and its trend.
    const ConditionSession& condition() const { return *condition_; }
    const ConditionSettings& conditionSettings() const { return conditionSettings_; }
    // The trend database's trouble as the window says it; empty while it is written.
    const QString& trendTrouble() const { return trendTrouble_; }
    // The trend view's range (seconds since the epoch), whether it follows the live end, and
    // the answers it has drawn.
    double trendFromS() const { return trendFromS_; }
    double trendToS() const { return trendToS_; }
    bool trendFollowing() const { return trendFollowing_; }
    int trendDraws() const { return trendDraws_; }
    const DesktopNotifier* notifier() const { return notifier_.get(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Start-up, first phase (window creation) and second phase (initialisation).
    void CreateWindowPhase();
    void IndexControls();
    void InitDialogPhase();
    void BindControls();
    void AddAboutEntry();
    void SetIcons();
    void CaptureSizes();
    void SetDrawLengthSlider();
    void FormatCurrentRecord();
    void FillPortParameterLists();
    void FillProtocolList();
    void FillOutputRateList();
    void CreateColoursAndFonts();
    void SetUpValueList();
    void SetUpChart();
    void SetUpBitmapButtons();
    void ApplySkin();
    void CreateToolbarHost();
    void LoadSettings();
    void RegisterTooltips();
    void StartRateTimer();
    void LimitTrafficBox();
    void CaptureLogoRect();
    void CreatePollWorker();
    void ApplySizeLimits();
    void MoveToOrigin();
    void FocusOpenButton();
    void LayoutControls();
    bool ShowHelpTip(QObject* watched, QEvent* event);
    QUrl LinkAddress() const;
    void OpenLink();
    void OpenSavedPortOrScan();
    void ComposeRecordFilePath();
    void OrderlyClose();

    // Timers.
    void StartTimer(int id);
    void KillTimer(int id);
    void OnTimer(int id);

    // Serial link.
    void OnOpenClose();
    void OnPortSelected(int index);
    void OnBaudSelected(int index);
    void OnParitySelected(int index);
    bool SelectSavedPort();
    bool ScanPorts();
    bool OpenPort();
    bool ReopenWithBaud(int baud);
    bool ReopenWithParity(char parity);
    bool ReopenWithLineSettings();
    void EnterConnectedState();
    void EnterClosedState();
    void ReadBusAddress();
    void ShowAddressValidity(const QString& text);
    QString DevicePathOfPort(int number) const;
    QString OpenFailedText() const;
    void ReadLineSettingsFromLists();

    void OnRefreshChart();

    // The chart.
    void DrawWaveforms(const SampleStore& store, int sampleRate);
    void RedrawStoppedView();
    void FreezeChart();
    void RefreshToolbar();
    void OnDrawLengthSlider(int position);
    void OnViewSwitch();
    void OnChartCommand(int command);
    void OnStartDrawing();
    void OnStopDrawing();
    void AttachPointLabels();
    void ToggleSeries(int axis);
    void UpdateReadouts();
    void ExportPicture();

    // The machine's condition (dlg_condition.cpp): judged on the rate timer, shown in the
    // condition panel, alarms logged and notified, the trend written.
    void SetUpCondition();
    void ApplyConditionSettings(const ConditionSettings& settings);
    void FillProfileList();
    void OnProfileSelected(int index);
    void JudgeCondition();
    void ShowCondition(const ConditionSecond& second);
    void ShowConditionIdle(const QString& why);
    void ShowAlarms();
    void NotifyAlarms(const ConditionSecond& second);
    void EndCondition();
    std::string TrendFilePath() const;
    void OnTrendTrouble(const QString& text, const QString& tip);
    AlarmIndicatorView* AlarmIndicator() const;

    // The trend view (dlg_trend.cpp).
    void SetUpTrendView();
    void OnTrendTab();
    void OnSpanChosen(int span);
    void ShowTrendControls(bool shown);
    void GoLive();
    void RequestTrend(bool keepValueRange = false);
    void OnTrendAnswer(const TrendAnswer& answer);
    void OnTrendRange(double fromS, double toS, bool live);
    void TickTrendView();
    void LeaveTrendView();

    // Polling and output modes.
    void OnModeSelected(int index);
    void ShowModeLabel(const QString& modeName);
    void PauseWorker();
    void ResumeWorker();
    void PollCycle();
    void StoreLineSettings();
    void StoreBaudAndParity();

    // Device configuration and the tool-side choices.
    void OnProtocolSelected(int index);
    void OnModelSelected(int index);
    void ApplyModelIndex(int index);
    void OnConnect();
    void OnSetBaud();
    void OnSetOutputRate();
    void OnSetAddress();
    void OnSetParity();
    void OnSave();

    // Display.
    void OnDisplayTimer();
    void OnRateTimer();
    void OnSpectrumTimer();
    void OnLogFlushTimer();
    void BuildRows();
    void RefreshValues();
    void ApplyUnit();
    void OnLanguageRadio();
    void OnStartStop();
    void OnBrowse();
    void ConnectRecorder();
    void OnRecordPathChanged(const std::string& path);
    void OnRecordFailure(const QString& path, const QString& reason);
    void OnRecordRowsLost(const QString& path, std::uint64_t rows);
    void OnRecordSizeLimit(const QString& path, std::uintmax_t limit);
    QString BacklogMegabytes() const;
    ValueListView* ValueList() const;
    ChartView* Chart() const;
    ToolbarView* Toolbar() const;
    ViewSwitchView* ViewSwitch() const;
    BackgroundView* Background() const;
    void SetLabelText(int id, const QString& text);
    void ShowMessage(const QString& text, const QString& caption, QMessageBox::Icon icon);
    // Shows the box after the current handler; `afterwards` runs once it is closed.
    void PostMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
                        std::function<void()> afterwards = {});

    // SessionClock: the session's timers are the window's timer table and poll worker.
    void Start(SessionTimer timer, std::chrono::milliseconds period) override;
    void Stop(SessionTimer timer) override;
    bool IsActive(SessionTimer timer) const override;
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    QTimer* TimerOf(SessionTimer timer) const;

    // SessionListener: what the session tells the window.
    void ModeShown(OutputMode mode) override;
    void SensorFound() override;
    void NoReply() override;
    void LineChanged(LineSetting line) override;
    void ReopenFailed(const QString& reason) override;
    void CommandCompleted(ConfigKind applied, uint8_t value) override;
    void CommandUnanswered(ConfigKind kind) override;
    void PortLost(const QString& reason) override;

    QComboBox* Combo(int id) const;
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);

    DlgOptions options_;
    CIniFile settings_;
    PollWorker pollWorker_;
    std::atomic<int> workerPeriodMs_{200};  // read by the worker once per cycle
    LogBox logBox_;
    std::array<QTimer*, kTimerCount> timers_{};
    // The session's timers that the window's table has no id for.
    QTimer* reopenTimer_ = nullptr;
    QTimer* acknowledgementTimer_ = nullptr;
    std::unordered_map<int, QWidget*> controls_;  // by control id; children of the window

    // Serial link.
    int comPort_ = 1;
    int baudRate_ = 9600;
    char parityLetter_ = 'N';
    bool portOpen_ = false;
    int portsToScan_ = 0;
    std::map<int, QString> portPaths_;  // COM number -> device path, for this run
    QString openFailedText_;

    // The sensor on the line; the port outlives it.
    CSerialPort serialPort_;
    SensorSession session_{serialPort_, *this, *this};
    // What the chart was drawn from when drawing stopped.
    SampleStore frozenSamples_;
    SpectraSnapshot frozenSpectra_;
    int frozenRate_ = 0;

    // Device and protocol selection.
    QString modelName_ = QStringLiteral("VT5100");
    QString addressText_;
    QString answerModeName_ = QStringLiteral("Answer-output");
    QString autoModeName_ = QStringLiteral("Auto-output");

    // Poll worker.
    bool workerSuspended_ = true;

    // Display.
    int languageIndex_ = 1;
    bool unitIsG_ = true;
    bool drawing_ = false;
    int drawLength_ = 2048;
    ChartViewKind chartView_ = ChartViewKind::Time;
    int chartRate_ = 0;  // the last measured rate: the time axis's seconds
    bool initDone_ = false;
    QSize windowSize_;
    QSize clientSize_;  // at start-up: every layout scales from it
    QSize screenSize_;
    QRect logoRect_;
    int backgroundBitmapId_;
    // Every control's rectangle at start-up and whether it keeps its height.
    struct StartRect {
        QWidget* control;
        QRect rect;
        bool keepsHeight;
    };
    std::vector<StartRect> startRects_;

    // Recording. The folder and file are kept as the file system names them, byte for
    // byte: a folder named in a legacy encoding is still that folder.
    std::string dataPath_;
    std::string recordFilePath_;
    bool recording_ = false;
    CsvRecorder recorder_;

    // The machine's condition and its trend.
    ConditionSettings conditionSettings_;
    std::unique_ptr<ConditionSession> condition_;
    std::unique_ptr<DesktopNotifier> notifier_;
    QString trendTrouble_;
    std::uint64_t shownLogVersion_ = ~std::uint64_t{0};
    std::unique_ptr<TrendQueryWorker> trendQueries_;
    QTimer* trendRangeSettle_ = nullptr;  // a zoom or pan is read once it rests
    int trendSpan_ = 0;                   // kCtlSpanHour ... kCtlSpanAll, as an offset
    bool trendFollowing_ = true;          // the range ends now and moves on with it
    double trendFromS_ = 0;
    double trendToS_ = 0;
    int trendSerial_ = 0;  // the request whose answer is drawn; older answers are dropped
    int trendDraws_ = 0;
    int trendTicks_ = 0;
    TrendPlot trendPlot_;  // the last drawn: redrawn as it was while drawing is stopped

    bool closing_ = false;
    bool started_ = false;
};

}  // namespace velmora
