#include "record_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "exit_codes.h"
#include "message_text.h"
#include "protocol/polling.h"
#include "protocol/sensor_types.h"
#include "record/csv_recorder.h"
#include "record/record_file_path.h"
#include "sensor_line.h"
#include "sensor_options.h"
#include "status_line.h"

namespace velmora {

std::string RecordUsage() {
    return std::string(
               "Usage: velmora-cli record --port P --protocol X --model M --out DIR "
               "[OPTION]...\n"
               "Record every measurement into CSV files in DIR, with the window's file names,\n"
               "header lines, rows and rotation: polling the sensor in Answer-output or\n"
               "listening in Auto-output, as the window decides after connecting. SIGINT and\n"
               "SIGTERM write out every row and end the recording. A port that goes away is\n"
               "tried again every 2 s; rows resume when it is back.\n"
               "\n") +
           kSensorOptionsHelp +
           "  --out DIR           the folder of the recording files (created when missing)\n"
           "  --duration S        stop after S seconds (default: until SIGINT or SIGTERM)\n"
           "  --poll MS           poll period in Answer-output, 1 to 255 (default 200)\n"
           "  --help              show this help and exit\n"
           "\n"
           "A status line (rows, measured rate, miscount, file) is shown on standard error\n"
           "every second when it is a terminal. The miscount counts frames rejected for a\n"
           "bad checksum or too short to decode.\n"
           "Exit status: 0 done, 2 bad arguments, 3 no measurement arrived at all,\n"
           "4 the port cannot be opened, 5 rows could not be written.\n";
}

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRetryPeriod{2000};
constexpr milliseconds kRateTick{1000};
constexpr milliseconds kSpectrumTick{500};
constexpr milliseconds kStopCheck{50};
constexpr milliseconds kDrainQuiet{20};
constexpr milliseconds kDrainLongest{100};

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int number) {
    g_stopSignal = number;
}

struct RecordOptions {
    SensorOptions sensor;
    std::string out;
    double durationSeconds = 0;  // 0: until a signal
    int pollPeriodMs = kDetectedPollPeriodMs;
};

bool ParseRecordOptions(const std::vector<std::string>& arguments, RecordOptions& options,
                        std::string& error) {
    const auto takeOwn = [&options](OptionReader& reader, std::string& error) {
        std::string value;
        if (reader.Take("--out", value, error)) {
            if (value.empty()) {
                return Fail(error, "--out needs a folder");
            }
            options.out = value;
            return true;
        }
        if (reader.Take("--duration", value, error)) {
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || end != value.c_str() + value.size() || !(seconds > 0) ||
                seconds > 1e9) {
                return Fail(error, "bad duration " + QuoteForMessage(value) + " (seconds)");
            }
            options.durationSeconds = seconds;
            return true;
        }
        if (reader.Take("--poll", value, error)) {
            const auto period = ParseWholeNumber(value, 1, 255);
            if (!period) {
                return Fail(error, "bad poll period " + QuoteForMessage(value) +
                                       " (milliseconds, 1 to 255)");
            }
            options.pollPeriodMs = static_cast<int>(*period);
            return true;
        }
        return false;
    };
    if (!ReadSensorCommandOptions(arguments, options.sensor, takeOwn, error)) {
        return false;
    }
    if (options.out.empty()) {
        return Fail(error, "--out is required");
    }
    return true;
}

// The recording's run: the shared sensor session (the window's connection sequence, then
// polling or listening, a lost device tried again), its rate and spectrum ticks, and the
// window's recorder, on Qt timers.
class HeadlessRecording : private SessionListener {
  public:
    HeadlessRecording(const RecordOptions& options, StatusLine& status)
        : options_(options), status_(status) {}

    int Run();

  private:
    void Say(const std::string& text) { status_.Message("velmora-cli record: " + text); }
    void OnRateTick();
    void ShowStatus();
    static void Every(QTimer& timer, milliseconds period, std::function<void()> action);

    // SessionListener
    void NoReply() override;
    void Published() override { ++rows_; }
    void PortLost(const QString& reason) override;
    void PortBack() override;

    const RecordOptions& options_;
    StatusLine& status_;
    SensorLine line_;
    CsvRecorder recorder_;
    QEventLoop loop_;
    QTimer rateTick_, spectrumTick_, stopCheck_, end_;
    long rows_ = 0;
    double rejectedFrames_ = 0;
    double lastMissCount_ = 0;
    bool toldNoReply_ = false;
    std::atomic<bool> writeFailed_{false};
};

void HeadlessRecording::Every(QTimer& timer, milliseconds period, std::function<void()> action) {
    QObject::connect(&timer, &QTimer::timeout, &timer, std::move(action));
    timer.start(period);
}

int HeadlessRecording::Run() {
    const SensorOptions& sensor = options_.sensor;
    SensorSession& session = line_.session();
    line_.context() = ContextOf(sensor);
    line_.keepReceived = false;
    line_.SetListener(this);
    session.SetReopenPeriod(kRetryPeriod);
    session.SetDecidedPollPeriod(milliseconds(options_.pollPeriodMs));

    std::error_code ec;
    std::filesystem::create_directories(options_.out, ec);
    if (ec) {
        Say("cannot create the folder " + options_.out + ": " + ec.message());
        return kExitWriteFailed;
    }
    if (!line_.Open(sensor.port, sensor.line)) {
        Say("cannot open " + sensor.port + ": " + line_.openFailure());
        return kExitPortFailed;
    }

    // The writer thread reports; the message is said on this thread, without waiting.
    recorder_.SetFailureCallback([this](const RecordFailure& failure) {
        writeFailed_ = true;
        const std::string text =
            "the recording cannot be saved to " + failure.path + ": " + failure.reason;
        QMetaObject::invokeMethod(
            &loop_, [this, text] { Say(text); }, Qt::QueuedConnection);
    });
    line_.measurements().SetRowSink(&recorder_);
    recorder_.Start(
        BuildRecordFilePath(options_.out, kModelCodes[sensor.model], std::time(nullptr)),
        sensor.unitIsG);

    Every(rateTick_, kRateTick, [this] { OnRateTick(); });
    Every(spectrumTick_, kSpectrumTick, [this] { line_.session().EstimateSpectrum(); });
    Every(stopCheck_, kStopCheck, [this] {
        if (g_stopSignal != 0) {
            loop_.quit();
        }
    });
    if (options_.durationSeconds > 0) {
        end_.setSingleShot(true);
        QObject::connect(&end_, &QTimer::timeout, &loop_, &QEventLoop::quit);
        end_.start(static_cast<int>(options_.durationSeconds * 1000));
    }
    session.StartDetection();
    loop_.exec();
    for (QTimer* timer : {&rateTick_, &spectrumTick_, &end_}) {
        timer->stop();
    }
    // Bytes already waiting at the port are measurements too.
    session.StopPolling();
    session.SetReopenPeriod(milliseconds(0));
    line_.SetListener(nullptr);
    line_.Drain(kDrainQuiet, kDrainLongest);
    rows_ = line_.published();
    line_.Close();
    recorder_.Finish();
    QCoreApplication::sendPostedEvents();  // what the writer reported last
    status_.Clear();
    std::fprintf(stderr, "velmora-cli record: %ld rows, miscount: %.f, last file: %s\n", rows_,
                 rejectedFrames_ + line_.link().missCount - lastMissCount_,
                 recorder_.FilePath().c_str());
    if (writeFailed_) {
        return kExitWriteFailed;
    }
    if (rows_ == 0) {
        Say("no measurement arrived from " + sensor.port);
        return kExitNoAnswer;
    }
    return kExitDone;
}

// The window would stay idle; a recorder keeps asking, for a sensor that is switched on
// later.
void HeadlessRecording::NoReply() {
    if (!toldNoReply_) {
        Say("no answer from the sensor yet; asking every " + std::to_string(options_.pollPeriodMs) +
            " ms");
        toldNoReply_ = true;
    }
    line_.session().StartPolling(milliseconds(options_.pollPeriodMs));
}

void HeadlessRecording::OnRateTick() {
    ReceiveLink& link = line_.link();
    rejectedFrames_ += link.missCount - lastMissCount_;
    line_.session().TickRate();
    lastMissCount_ = link.missCount;
    recorder_.SetOutputRateText(line_.session().channel().rateMeter().rateText);
    ShowStatus();
}

void HeadlessRecording::ShowStatus() {
    char rejected[32];
    std::snprintf(rejected, sizeof rejected, "%.f", rejectedFrames_);
    status_.Show("rows " + std::to_string(rows_) + "  rate " +
                 line_.session().channel().rateMeter().rateText + " Hz  miscount " + rejected +
                 "  file " + recorder_.FilePath());
}

void HeadlessRecording::PortLost(const QString& reason) {
    Say(options_.sensor.port + " went away (" + reason.toStdString() + "); trying again every " +
        std::to_string(kRetryPeriod.count() / 1000) + " s");
}

void HeadlessRecording::PortBack() {
    Say(options_.sensor.port + " is back; the recording goes on");
}

}  // namespace

int RunRecordCommand(const std::vector<std::string>& arguments, std::FILE*, std::FILE* err) {
    RecordOptions options;
    std::string error;
    if (!ParseRecordOptions(arguments, options, error)) {
        std::fprintf(err, "velmora-cli record: %s\nTry 'velmora-cli record --help'.\n",
                     error.c_str());
        return kExitBadArguments;
    }
    // A file-size limit must end in a failed write (reported), not in a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    StatusLine status(err);
    const auto recording = std::make_unique<HeadlessRecording>(options, status);
    const int code = recording->Run();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return code;
}

}  // namespace velmora
