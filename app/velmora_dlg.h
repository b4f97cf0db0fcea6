#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/custom_messages.h"
#include "app/ini_file.h"
#include "app/poll_worker.h"
#include "app/shared_settings.h"
#include "protocol/config_commands.h"
#include "protocol/frequency_estimator.h"
#include "protocol/measurements.h"
#include "protocol/rate_meter.h"
#include "protocol/receive_link.h"
#include "protocol/receivers.h"
#include "protocol/tx_frame.h"
#include "record/csv_recorder.h"
#include "serial/log_box.h"
#include "serial/serial_port.h"

class QComboBox;

namespace velmora {
class ValueListView;
class ChartView;
class ToolbarView;
class ViewSwitchView;
class BackgroundView;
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
};

// The controller's states as the user meets them.
enum class DlgState { Starting, Idle, Detecting, AnswerPolling, AutoOutput, Closing };

// The main window and its controller: all run-time state, the custom messages, the
// timers, the poll worker, and the start-up and shutdown sequences. Handlers are short;
// the behaviour lives in the core (protocol/) and the serial layer (serial/).
class CVelmoraDlg : public QDialog, private ReceiveEvents {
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
    const ReceiveLink& link() const { return link_; }
    const LogBox& logBox() const { return logBox_; }
    const Measurements& measurements() const { return measurements_; }
    bool portOpen() const { return portOpen_; }
    bool pollingActive() const { return pollingActive_; }
    bool workerSuspended() const { return workerSuspended_; }
    int outputMode() const { return outputMode_; }
    int comPort() const { return comPort_; }
    int baudRate() const { return baudRate_; }
    char parityLetter() const { return parityLetter_; }
    int portsToScan() const { return portsToScan_; }
    uint8_t busAddress() const { return shared_.busAddress; }
    int protocolIndex() const { return shared_.protocolIndex; }
    int modelIndex() const { return shared_.modelIndex; }
    const QString& modelName() const { return modelName_; }
    const QString& dataPath() const { return dataPath_; }
    const QString& recordFilePath() const { return recordFilePath_; }
    int measuredRate() const { return rateMeter_.measuredRate; }
    bool timerActive(int id) const { return timers_[id]->isActive(); }
    const CIniFile& settings() const { return settings_; }
    const ConfigCommands& config() const { return config_; }
    int pollPeriodMs() const { return shared_.pollPeriodMs; }
    const QString& addressText() const { return addressText_; }
    bool recording() const { return recording_; }
    bool unitIsG() const { return unitIsG_; }
    const CsvRecorder& recorder() const { return recorder_; }
    bool drawing() const { return drawing_; }
    int drawLength() const { return drawLength_; }
    int chartView() const { return chartView_; }
    const SampleStore& frozenSamples() const { return frozenSamples_; }
    FrequencyEstimator& estimator() { return estimator_; }
    const QSize& windowSize() const { return windowSize_; }
    const QSize& clientSize() const { return clientSize_; }
    const QSize& screenSize() const { return screenSize_; }
    const QRect& logoRect() const { return logoRect_; }
    int backgroundBitmapId() const { return backgroundBitmapId_; }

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
    void OnSerialChunk(const QByteArray& bytes);
    void OnPortLost(const QString& devicePath, const QString& reason);

    // Custom messages.
    void HandleChunkMessage(int message, const uint8_t* bytes, const RxChunkInfo& info);
    bool OnTransmitFrame(const uint8_t* bytes, int length);
    void OnModbusRxChunk(const uint8_t* bytes, const RxChunkInfo& info);
    void OnRx68Chunk(const uint8_t* bytes, const RxChunkInfo& info);
    void OnConfigAcknowledged();
    void OnRefreshChart();

    // The chart.
    void DrawWaveforms(const SampleStore& store);
    void RedrawStoppedView();
    void OnDrawLengthSlider(int position);
    void OnViewSwitch();
    void OnChartCommand(int command);
    void OnStartDrawing();
    void OnStopDrawing();
    void AttachPointLabels();
    void ToggleSeries(int axis);
    void UpdateReadouts();
    void ExportPicture();

    // Polling and output modes.
    void OnModeDetectTimer();
    void OnModeDecideTimer();
    void OnReplyTimeout();
    void SendReadRequest();
    void OnModeSelected(int index);
    void EnterAutoOutputByDetection();
    void EnterAnswerOutput();
    void ShowModeLabel(const QString& modeName);
    void PauseWorker();
    void ResumeWorker();
    void PollCycle();
    void OnWorkerFrame(const TxFrame& frame, bool pendingCommand);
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
    void SendPendingCommand();
    void SendNewCommand();
    void SendUiFrame();
    void DropPendingCommand();
    void OnConfigAnswerTimer();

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
    void OnRecordPathChanged(const QString& path);
    void OnRecordFailure(const QString& path, const QString& reason);
    void OnRecordRowsLost(const QString& path, std::uint64_t rows);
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

    // ReceiveEvents: called by the receive machines on the UI thread.
    void StopReplyTimer() override;
    void PublishMeasurement() override;
    void ConfigAcknowledged() override;

    QComboBox* Combo(int id) const;
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);
    DecodeContext Context() const;

    DlgOptions options_;
    CIniFile settings_;
    SharedSettings shared_;
    PollWorker pollWorker_;
    CSerialPort serialPort_;
    LogBox logBox_;
    std::array<QTimer*, kTimerCount> timers_{};

    // Serial link.
    int comPort_ = 1;
    int baudRate_ = 9600;
    char parityLetter_ = 'N';
    bool portOpen_ = false;
    int portsToScan_ = 0;
    std::map<int, QString> portPaths_;  // COM number -> device path, for this run
    QString openFailedText_;

    // Link protocol and measurements.
    ReceiveLink link_;
    Measurements measurements_;
    SampleStore frozenSamples_;
    FrequencyEstimator estimator_;
    RateMeter rateMeter_;  // its averageRate is the Auto-output averaging flag
    ModbusReceiver modbusReceiver_{link_, measurements_.Target(), *this};
    Tazu68Receiver tazu68Receiver_{link_, measurements_.Target(), *this};

    // Device and protocol selection.
    QString modelName_ = QStringLiteral("VT5100");
    QString addressText_;
    int outputMode_ = 0;
    QString answerModeName_ = QStringLiteral("Answer-output");
    QString autoModeName_ = QStringLiteral("Auto-output");
    TxFrame uiFrame_;  // frames built on the UI thread; the worker builds its own

    // Poll worker.
    bool workerSuspended_ = true;
    bool pollingActive_ = false;

    // Display.
    int languageIndex_ = 1;
    bool unitIsG_ = true;
    bool drawing_ = false;
    int drawLength_ = 2048;
    int chartView_ = 0;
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

    // Device configuration: the one command in progress.
    ConfigCommands config_;

    // Recording.
    QString dataPath_;
    QString recordFilePath_;
    bool recording_ = false;
    CsvRecorder recorder_;

    bool closing_ = false;
    bool started_ = false;
};

}  // namespace velmora
