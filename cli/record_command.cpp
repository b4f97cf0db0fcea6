/*
 * Records one sensor, or several on a bus, until a signal or the end of the set duration.
 * RunRecordCommand parses the options, installs the signal handlers and hands over to a Recording,
 * which owns the line, the outputs of each sensor, the trend, the events and the publisher.
 * Arriving measurements reach the outputs through listener callbacks, while a one-second timer
 * counts, judges and shows them. One index stands for the same sensor in the line, the address
 * list and the vectors of the Recording. Other threads never print themselves: their messages are
 * queued to the thread of the event loop.
 */
#include "record_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "condition_events.h"
#include "exit_codes.h"
#include "message_text.h"
#include "protocol/sensor_types.h"
#include "record/condition_trend.h"
#include "record/mqtt_publisher.h"
#include "record/record_file_path.h"
#include "record_options.h"
#include "sensor_line.h"
#include "sensor_outputs.h"
#include "serial/bus_session.h"
#include "status_line.h"

namespace velmora {

namespace {

using std::chrono::milliseconds;

// PortLost prints this in whole seconds, 2000 / 1000 = 2, so a period that is not a multiple of
// 1000 ms would be told rounded down.
constexpr milliseconds kRetryPeriod{2000};
constexpr milliseconds kRateTick{1000};
constexpr milliseconds kSpectrumTick{500};
// The signal handler only stores a number, so this period bounds how long a stop request waits to
// be noticed while the loop runs.
constexpr milliseconds kStopCheck{50};
constexpr milliseconds kDrainQuiet{20};
constexpr milliseconds kDrainLongest{100};
// How often a condition that lasts (nothing arrives, the disk stays full) is said again.
constexpr std::chrono::minutes kSayAgain{5};
constexpr milliseconds kBrokerDrain{3000};

// volatile sig_atomic_t is a type that a signal handler may write while the program reads it; 0
// means no stop was asked for.
volatile std::sig_atomic_t g_stopSignal = 0;

// Does no more than store the number, because Qt, stdio and memory allocation must not be used
// inside a signal handler.
extern "C" void OnStopSignal(int number) {
    g_stopSignal = number;
}

// The reply's length as the sensor sends it: the Tazu_68 length byte or the Modbus byte
// count; a different one after a reconnect means a different sensor answers.
uint8_t ReplyLength(const ReceiveLink& link, int protocolIndex) {
    return protocolIndex == kTazu68 ? link.rxBuffer[1] : link.rxBuffer[2];
}

// The sensors of one recording on one port: a single sensor with the window's connection
// sequence (SensorSession), or several on a bus polled in turn (BusSession).
class RecordingLine {
  public:
    virtual ~RecordingLine() = default;
    virtual size_t Count() const = 0;
    virtual SensorChannel& Channel(size_t index) = 0;
    virtual bool Open(const std::string& port, LineSetting line) = 0;
    virtual std::string OpenFailure() const = 0;
    // Run calls this once, after Open has succeeded and the outputs exist; StopAsking and then
    // Close follow at the end.
    virtual void Begin() = 0;
    // Ends the asking; what is on its way still arrives.
    virtual void StopAsking() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

class Recording;

// One sensor: the shared session, its Qt timers and the window's sequence.
class SingleSensorLine : public RecordingLine {
  public:
    SingleSensorLine(const RecordOptions& options, SessionListener& listener) {
        line_.context() = ContextOf(options.sensor);
        line_.keepReceived = false;
        line_.SetListener(&listener);
        line_.session().SetReopenPeriod(kRetryPeriod);
        line_.session().SetDecidedPollPeriod(milliseconds(options.pollPeriodMs));
    }
    size_t Count() const override { return 1; }
    SensorChannel& Channel(size_t) override { return line_.session().channel(); }
    bool Open(const std::string& port, LineSetting line) override { return line_.Open(port, line); }
    std::string OpenFailure() const override { return line_.openFailure(); }
    void Begin() override { line_.session().StartDetection(); }
    void StopAsking() override {
        // Asking ends first, so that the drain waits only for what is already on its way. The
        // listener is taken off last: without it the rows that come in during the drain would not
        // reach the outputs.
        line_.session().StopPolling();
        line_.session().SetReopenPeriod(milliseconds(0));
        line_.Drain(kDrainQuiet, kDrainLongest);  // its rows are counted and published too
        line_.SetListener(nullptr);
    }
    void Close() override { line_.Close(); }
    bool IsOpen() const override { return line_.IsOpen(); }
    SensorSession& session() { return line_.session(); }

  private:
    SensorLine line_;
};

// Several sensors on one bus.
class BusLine : public RecordingLine {
  public:
    BusLine(const RecordOptions& options, BusListener& listener) : bus_(port_, clock_, listener) {
        clock_.SetHandler([this](SessionTimer timer) { bus_.OnTimer(timer); });
        bus_.SetProtocol(options.sensor.protocol);
        bus_.SetUnit(options.sensor.unitIsG);
        // The order of adding matters: the rest of the recording takes sensor i of the bus to be
        // the one at options.addresses[i].
        for (const uint8_t address : options.addresses) {
            bus_.AddSensor(address, options.sensor.model);
        }
        bus_.SetReopenPeriod(kRetryPeriod);
    }
    size_t Count() const override { return bus_.SensorCount(); }
    SensorChannel& Channel(size_t index) override { return bus_.channel(index); }
    bool Open(const std::string& port, LineSetting line) override {
        return bus_.Open(QString::fromStdString(port), line);
    }
    std::string OpenFailure() const override { return bus_.OpenFailure().toStdString(); }
    void Begin() override { bus_.Start(); }
    void StopAsking() override {
        bus_.Stop();
        bus_.SetReopenPeriod(milliseconds(0));
        // Runs a short event loop of its own, because the replies still on their way are handled
        // by events. It takes the whole 100 ms even when nothing comes.
        QEventLoop loop;
        QTimer::singleShot(kDrainLongest, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void Close() override { bus_.Close(); }
    bool IsOpen() const override { return bus_.IsOpen(); }
    BusSession& bus() { return bus_; }

  private:
    // The port and the clock stand before the bus because members are built in this order and
    // destroyed in reverse: the bus is made from both and must not outlive them.
    CSerialPort port_;
    QtSessionClock clock_;
    BusSession bus_;
};

// The recording's run: the line, each sensor's outputs, the one-second and spectrum
// ticks, the messages, and the summary.
class Recording : private SessionListener, private BusListener {
  public:
    Recording(const RecordOptions& options, StatusLine& status)
        : options_(options), status_(status) {}

    int Run();

  private:
    void Say(const std::string& text) { status_.Message("velmora-cli record: " + text); }
    std::string SensorName(size_t index) const;
    bool StartPublishing(int& exitCode);
    void StartOutputs();
    bool StartTrend();
    void OnRateTick();
    void JudgeSecond(size_t index, std::chrono::system_clock::time_point now);
    void ShowStatus();
    int Summary();

    // SessionListener (one sensor)
    void NoReply() override;
    // A single sensor has no index of its own and is counted as sensor 0.
    void Published() override { OnPublished(0); }
    void RequestTimedOut() override;
    void PortLost(const QString& reason) override;
    void PortBack() override;
    // BusListener
    void Published(size_t index) override { OnPublished(index); }
    void SensorSilent(size_t index) override;
    void SensorBack(size_t index) override;

    void OnPublished(size_t index);
    void SayWhileQuiet(std::chrono::steady_clock::time_point now);

    // Both are references, so the options and the status line must outlive the recording.
    const RecordOptions& options_;
    StatusLine& status_;
    std::unique_ptr<MqttPublisher> publisher_;
    MqttContent mqttContent_;
    std::unique_ptr<RecordingLine> line_;
    std::vector<std::unique_ptr<SensorOutputs>> outputs_;
    std::vector<std::unique_ptr<SensorCondition>> conditions_;
    std::unique_ptr<TrendStore> trend_;
    std::vector<TrendStore::SensorHandle> trendSensors_;
    std::unique_ptr<ConditionEvents> events_;
    const std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    // For each sensor, the link's miss count as the last tick left it; rejected_ holds the sum up
    // to that tick. The two together with the live count give the total.
    std::vector<double> missCounted_;
    std::vector<double> rejected_;
    QEventLoop loop_;
    QTimer rateTick_, spectrumTick_, stopCheck_, end_;
    // Starts at the time of construction, so the quiet time is also measured when no row has ever
    // come.
    std::chrono::steady_clock::time_point lastRowAt_ = std::chrono::steady_clock::now();
    // Initialised from lastRowAt_ and therefore declared after it.
    std::chrono::steady_clock::time_point toldNoAnswerAt_ = lastRowAt_;
    bool toldNoAnswer_ = false;
    std::chrono::steady_clock::time_point toldDiskAt_{};
    // After a reconnect the first reply is checked against the sensor heard before.
    uint8_t replyLength_ = 0;
    bool checkAfterReconnect_ = false;
};

// The prefix that tells sensors apart in messages, such as "address 5: "; empty with a single
// sensor, where the messages need none.
std::string Recording::SensorName(size_t index) const {
    return options_.addresses.size() > 1
               ? "address " + std::to_string(options_.addresses[index]) + ": "
               : std::string();
}

// True with publisher_ left empty means that no broker was asked for, and the other methods test
// for that. On false, exitCode says why: bad options, or a broker that could not be used at the
// start.
bool Recording::StartPublishing(int& exitCode) {
    if (options_.mqtt.url.empty()) {
        return true;
    }
    MqttOptions mqtt;
    std::string error;
    if (!BuildMqttOptions(options_.mqtt, std::getenv, mqtt, mqttContent_, error)) {
        std::fprintf(stderr, "velmora-cli record: %s\nTry 'velmora-cli record --help'.\n",
                     error.c_str());
        exitCode = kExitBadArguments;
        return false;
    }
    // The publisher's notices come from its own thread: said on this one.
    publisher_ = std::make_unique<MqttPublisher>(mqtt, [this](const MqttNotice& notice) {
        // The queued call runs on the thread of loop_ when that thread handles its events. The
        // text is copied into it, since the notice may be gone by then.
        QMetaObject::invokeMethod(
            &loop_, [this, text = notice.text] { Say(text); }, Qt::QueuedConnection);
    });
    const MqttStartResult started = publisher_->Start();
    if (!started.Ok()) {
        Say(started.message);
        exitCode = kExitBrokerFailed;
        return false;
    }
    return true;
}

// Fills outputs_, conditions_, missCounted_ and rejected_ in step, one element of each per sensor,
// so that one index fits them all. Needs the line to be open and publisher_ to be settled.
void Recording::StartOutputs() {
    const SensorOptions& sensor = options_.sensor;
    const bool bus = options_.addresses.size() > 1;
    for (size_t i = 0; i < line_->Count(); ++i) {
        std::string fileTag = kModelCodes[sensor.model];
        if (bus) {
            char address[8];
            // Address 5 gives _A05 and 254 gives _A254; with the terminator that is at most 6 of
            // the 8 characters. The tag keeps the file names of the sensors on one bus apart.
            std::snprintf(address, sizeof address, "_A%02d", options_.addresses[i]);
            fileTag += address;
        }
        auto outputs = std::make_unique<SensorOutputs>(
            SensorName(i),
            [this](std::function<void()> call) {
                // Whatever the outputs want called is run later on the thread of loop_, not where
                // the request was made.
                QMetaObject::invokeMethod(&loop_, std::move(call), Qt::QueuedConnection);
            },
            [this, i](const std::string& text) { Say(SensorName(i) + text); });
        outputs->Start(BuildRecordFilePath(options_.out, fileTag, std::time(nullptr)),
                       sensor.unitIsG, line_->Channel(i).measurements());
        if (publisher_) {
            SensorDescription description;
            description.port = sensor.port;
            // Valid for a single sensor too, because ParseRecordOptions puts its address into the
            // list when none was given.
            description.address = options_.addresses[i];
            description.model = sensor.model;
            description.accelerationInG = sensor.unitIsG;
            description.freSource = line_->Channel(i).measurements().freSource;
            outputs->PublishTo(*publisher_, description, mqttContent_);
        }
        outputs_.push_back(std::move(outputs));
        conditions_.push_back(std::make_unique<SensorCondition>(options_.profile));
        missCounted_.push_back(0);
        rejected_.push_back(0);
    }
}

// Sets up the broker, the port, the folder, the outputs and the trend in this order and leaves
// with an exit code at the first failure. Then the loop runs until a signal or the duration ends
// it. The end goes from the source to the sinks: line, outputs, trend, publisher.
int Recording::Run() {
    const SensorOptions& sensor = options_.sensor;
    int exitCode = kExitDone;
    if (!StartPublishing(exitCode)) {
        return exitCode;
    }
    if (options_.addresses.size() > 1) {
        // The listener bases are private, so make_unique could not convert *this by itself; the
        // cast is made here, where they are accessible.
        line_ = std::make_unique<BusLine>(options_, static_cast<BusListener&>(*this));
    } else {
        line_ = std::make_unique<SingleSensorLine>(options_, static_cast<SessionListener&>(*this));
    }
    // The port first: a folder is not made for a recording that cannot begin.
    if (!line_->Open(sensor.port, sensor.line)) {
        Say("cannot open " + sensor.port + ": " + line_->OpenFailure());
        return kExitPortFailed;
    }
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(options_.out, ec);
    if (ec) {
        Say("cannot create the folder " + options_.out + ": " + ec.message());
        return kExitWriteFailed;
    }
    StartOutputs();
    events_ = std::make_unique<ConditionEvents>(stdout, options_.json, options_.profile.name,
                                                sensor.port);
    if (!StartTrend()) {
        return kExitWriteFailed;
    }

    const auto every = [](QTimer& timer, milliseconds period, std::function<void()> action) {
        // The timer is also the context object of the connection, so the action cannot run once
        // the timer is gone.
        QObject::connect(&timer, &QTimer::timeout, &timer, std::move(action));
        timer.start(period);
    };
    every(rateTick_, kRateTick, [this] { OnRateTick(); });
    every(spectrumTick_, kSpectrumTick, [this] {
        for (size_t i = 0; i < line_->Count(); ++i) {
            line_->Channel(i).EstimateSpectrum();
        }
    });
    every(stopCheck_, kStopCheck, [this] {
        if (g_stopSignal != 0) {
            loop_.quit();
        }
    });
    // With a duration of 0 this timer is never started, and only a signal ends the loop.
    if (options_.durationSeconds > 0) {
        end_.setSingleShot(true);
        QObject::connect(&end_, &QTimer::timeout, &loop_, &QEventLoop::quit);
        end_.start(static_cast<int>(options_.durationSeconds * 1000));
    }
    // Begun only now, because OnPublished drops rows while there are no outputs, and
    // RequestTimedOut reads the first output without checking.
    line_->Begin();
    loop_.exec();
    // The ticks stop before the line does: the bus runs an event loop inside StopAsking, and they
    // would go on firing there.
    for (QTimer* timer : {&rateTick_, &spectrumTick_, &end_, &stopCheck_}) {
        timer->stop();
    }
    // Bytes already waiting at the port are measurements too.
    line_->StopAsking();
    line_->Close();
    // Finished after the line is closed, so no further row can come in behind the last one
    // written.
    for (auto& outputs : outputs_) {
        outputs->Finish();
    }
    if (trend_) {
        trend_->Finish();
    }
    // The loop has ended, so messages that other threads queued for it are delivered by hand here;
    // otherwise they would never be printed.
    QCoreApplication::sendPostedEvents();  // what the writers reported last
    if (publisher_) {
        // Stopped after the outputs, which publish through it, so that what they hand over at
        // their end still has a chance to be sent.
        const std::size_t unsent = publisher_->Stop(kBrokerDrain);
        if (unsent > 0) {
            Say(std::to_string(unsent) + " messages could not be published before the end");
        }
        // Once more, for notices that came in while the publisher was stopping.
        QCoreApplication::sendPostedEvents();
    }
    status_.Clear();
    return Summary();
}

// Rows counted for each sensor: written (in files that exist) and lost; the exit code
// follows what was lost, not a failure that passed.
int Recording::Summary() {
    long allRows = 0;
    std::uint64_t allLost = 0;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        const SensorOutputs& outputs = *outputs_[i];
        const ReceiveLink& link = line_->Channel(i).link();
        // Adds the misses since the last tick, which rejected_ does not hold yet. With 5 in
        // rejected_, 0 in missCounted_ and a live count of 2, the result is 7.
        const double miscount = rejected_[i] + link.missCount - missCounted_[i];
        // Capped at the row count, so that the written rows cannot come out negative: 10 rows with
        // 12 reported lost count as 10 lost and 0 written.
        const std::uint64_t lost = std::min<std::uint64_t>(outputs.rowsLost(), outputs.rows());
        std::fprintf(stderr,
                     "velmora-cli record: %s%ld rows: %llu written, %llu lost; miscount: %.f; "
                     "files: %s\n",
                     SensorName(i).c_str(), outputs.rows(),
                     static_cast<unsigned long long>(outputs.rows() - lost),
                     static_cast<unsigned long long>(lost), miscount, outputs.FilesText().c_str());
        allRows += outputs.rows();
        allLost += lost;
    }
    // Lost rows decide the exit code first. This cannot hide the case below: without rows the
    // capped loss is 0 as well.
    if (allLost > 0) {
        return kExitWriteFailed;
    }
    if (allRows == 0) {
        Say("no measurement arrived from " + options_.sensor.port);
        return kExitNoAnswer;
    }
    return kExitDone;
}

// The trend database: one file for every sensor of the run; a sensor's trend goes on
// where an earlier run of the same port, model and address left it.
bool Recording::StartTrend() {
    if (options_.trendFile.empty()) {
        return true;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(options_.trendFile).parent_path();
    // A bare file name such as trend.sqlite has an empty parent path, and then there is no folder
    // to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    trend_ = std::make_unique<TrendStore>(options_.trendFile);
    // The writer thread reports; said on this thread.
    trend_->SetFailureCallback([this](const RecordFailure& failure) {
        // The text is put together on the writer thread, while the failure is still at hand; only
        // the finished string travels to the other thread.
        const std::string text = "the trend cannot be written to " + failure.path + ": " +
                                 failure.reason + "; the recording goes on";
        QMetaObject::invokeMethod(
            &loop_, [this, text] { Say(text); }, Qt::QueuedConnection);
    });
    trend_->SetResumedCallback([this](const std::string& path, std::uint64_t lost) {
        const std::string text = "the trend is written to " + path + " again (" +
                                 std::to_string(lost) + " entries could not be kept)";
        QMetaObject::invokeMethod(
            &loop_, [this, text] { Say(text); }, Qt::QueuedConnection);
    });
    // Started once both callbacks are in place, so that an early report finds them. The sensors
    // are then added in the order of outputs_, which makes trendSensors_[i] the handle of sensor
    // i.
    trend_->Start();
    for (size_t i = 0; i < outputs_.size(); ++i) {
        trendSensors_.push_back(trend_->AddSensor(
            {options_.sensor.port, kModelCodes[options_.sensor.model], options_.addresses[i]}));
    }
    return true;
}

// One second of one sensor judged: zones, alarms, the trend and the summary published.
void Recording::JudgeSecond(size_t index, std::chrono::system_clock::time_point now) {
    SensorChannel& channel = line_->Channel(index);
    const Measurements& measurements = channel.measurements();
    // True only for a motion model whose frequency source is the device itself; both conditions
    // are needed.
    const bool sensorVelocity =
        IsMotionModel(options_.sensor.model) && measurements.freSource == FreSource::Device;
    // Seconds since the start by the steady clock, which does not jump when the system time is
    // set. The events and the trend get the wall time instead, since their entries must be
    // datable.
    const double time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
    const ConditionSecond& second = conditions_[index]->Update(
        measurements.sampleStore, measurements.PublishedCount(), measurements.record,
        sensorVelocity, options_.sensor.unitIsG, channel.rateMeter().measuredRate, time);
    events_->Report(second, now, options_.addresses[index]);
    if (trend_) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        QueueCondition(*trend_, trendSensors_[index], second, ms);
    }
    outputs_[index]->OnSecond(channel.rateMeter().rateText, second, options_.profile.name);
}

void Recording::OnRateTick() {
    const auto now = std::chrono::steady_clock::now();
    // Read once for all sensors, so that one tick gives every sensor on a bus the same time.
    const auto wallNow = std::chrono::system_clock::now();
    bool diskTrouble = false;
    std::uint64_t held = 0;
    for (size_t i = 0; i < line_->Count(); ++i) {
        SensorChannel& channel = line_->Channel(i);
        // Must come before TickRate, which may change the counter. If it goes from 0 to 3 and
        // TickRate clears it, 3 is added and 0 remembered; 2 more misses by the next tick make 5.
        // The sum is also right if the counter is left alone.
        rejected_[i] += channel.link().missCount - missCounted_[i];
        channel.TickRate();
        missCounted_[i] = channel.link().missCount;
        // Needs TickRate to have run, because the rate it hands on is the one just measured.
        JudgeSecond(i, wallNow);
        diskTrouble = diskTrouble || outputs_[i]->writeTrouble();
        held += outputs_[i]->rowsHeld();
    }
    // A disk that stays full is said again now and then, with what waits in memory.
    if (diskTrouble && now - toldDiskAt_ >= kSayAgain) {
        // A zero time point means that no trouble has been noted yet: that pass only stores the
        // time, and later ones at least five minutes apart give the message.
        if (toldDiskAt_ != std::chrono::steady_clock::time_point{}) {
            Say("the recording still cannot be saved; " + std::to_string(held) +
                " rows are held in memory");
        }
        toldDiskAt_ = now;
    }
    // The quiet check looks at one sensor's rows; on a bus, SensorSilent and SensorBack report
    // each sensor instead.
    if (line_->Count() == 1) {
        SayWhileQuiet(now);
    }
    ShowStatus();
}

// Builds one line of text. Several sensors get a short entry each, for addresses 1 and 2 in the
// form "A1 RATE Hz/0  A2 RATE Hz/3" with the miscount after the slash; a single one also gets its
// row count and current file. The broker's state follows when there is a publisher.
void Recording::ShowStatus() {
    std::string text;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        const SensorChannel& channel = line_->Channel(i);
        char rejected[32];
        std::snprintf(rejected, sizeof rejected, "%.f", rejected_[i]);
        if (outputs_.size() > 1) {
            text += (i == 0 ? "" : "  ") + std::string("A") +
                    std::to_string(options_.addresses[i]) + " " + channel.rateMeter().rateText +
                    " Hz/" + rejected;
        } else {
            text = "rows " + std::to_string(outputs_[i]->rows()) + "  rate " +
                   channel.rateMeter().rateText + " Hz  miscount " + rejected + "  file " +
                   outputs_[i]->CurrentFile();
        }
    }
    if (publisher_) {
        const MqttCounters counters = publisher_->Counters();
        text += "  mqtt " + std::string(counters.connected ? "up" : "down") + " " +
                std::to_string(counters.queued) + " queued";
        if (counters.dropped > 0) {
            text += ", " + std::to_string(counters.dropped) + " dropped";
        }
    }
    status_.Show(text);
}

// Runs for each measurement that arrives: the row goes to the outputs of its sensor. With one
// sensor it also notes the reply length and the time, for the reconnect check and the quiet
// message.
void Recording::OnPublished(size_t index) {
    if (index >= outputs_.size()) {
        return;  // before the outputs exist nothing is recorded
    }
    SensorChannel& channel = line_->Channel(index);
    outputs_[index]->OnPublished(channel.measurements().record);
    if (options_.addresses.size() == 1) {
        const uint8_t length = ReplyLength(channel.link(), options_.sensor.protocol);
        if (checkAfterReconnect_ && length != replyLength_) {
            Say("after reconnecting, " + options_.sensor.port +
                " answers with other replies than before (" + std::to_string(replyLength_) +
                " bytes of values, now " + std::to_string(length) +
                "): a different sensor may be connected");
        }
        // Cleared whether or not the lengths agreed, so only the first reply after a reconnect is
        // compared and a change is told once.
        checkAfterReconnect_ = false;
        replyLength_ = length;
        lastRowAt_ = std::chrono::steady_clock::now();
    }
}

// Nothing has come at all: said after the first time-out (the detection decides before
// it comes).
void Recording::RequestTimedOut() {
    // Said at most once in a run, and not at all after a row has come. Noting the time also holds
    // back SayWhileQuiet for five minutes.
    if (outputs_.front()->rows() == 0 && !toldNoAnswer_) {
        Say("no answer from the sensor yet; asking every " + std::to_string(options_.pollPeriodMs) +
            " ms");
        toldNoAnswer_ = true;
        toldNoAnswerAt_ = std::chrono::steady_clock::now();
    }
}

// While nothing comes (no reply, or a sensor in Auto-output gone quiet), said again every
// few minutes.
void Recording::SayWhileQuiet(std::chrono::steady_clock::time_point now) {
    const auto quiet = now - lastRowAt_;
    // Both times must have passed, since the last row and since the last such message. With no row
    // from the start and a message after 1 minute, the next comes at 6 minutes and the one after
    // at 11.
    if (quiet < kSayAgain || now - toldNoAnswerAt_ < kSayAgain) {
        return;
    }
    Say("nothing has arrived for " +
        std::to_string(std::chrono::duration_cast<std::chrono::minutes>(quiet).count()) +
        " minutes; still waiting for the sensor");
    toldNoAnswerAt_ = now;
}

// The window would stay idle; a recorder keeps asking, for a sensor switched on later.
void Recording::NoReply() {
    // The cast holds because this callback belongs to SessionListener, which Run hands only to a
    // SingleSensorLine.
    auto* single = static_cast<SingleSensorLine*>(line_.get());
    single->session().StartPolling(milliseconds(options_.pollPeriodMs));
}

void Recording::PortLost(const QString& reason) {
    Say(options_.sensor.port + " went away (" + reason.toStdString() + "); trying again every " +
        std::to_string(kRetryPeriod.count() / 1000) + " s");
}

void Recording::PortBack() {
    Say(options_.sensor.port + " is back; the recording goes on");
    // A length of 0 means that no reply was heard before, so there is nothing to compare with. On
    // a bus it stays 0 and the check stays off.
    checkAfterReconnect_ = replyLength_ != 0;
}

void Recording::SensorSilent(size_t index) {
    Say(SensorName(index) + "no answer, retrying every " +
        std::to_string(BusSession::kSilentRetry.count() / 1000) + " s");
}

void Recording::SensorBack(size_t index) {
    Say(SensorName(index) + "answers again; its rows go on in the same file");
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
    // Cleared before the handlers are installed: a signal from an earlier run does not end this
    // one, and one that comes from now on is not wiped out.
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted rather than failing with EINTR; the
    // stop itself is noticed by the timer in Run.
    action.sa_flags = SA_RESTART;
    struct sigaction oldInt {
    }, oldTerm{};
    // Installed before Run, so a signal during the set-up is kept and ends the loop at its first
    // check. The old handlers are saved for the end.
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    StatusLine status(err);
    const auto recording = std::make_unique<Recording>(options, status);
    const int code = recording->Run();
    // Put back only after Run has returned; until then a second signal just stores its number
    // again and does not cut off the writing of the last rows.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return code;
}

}  // namespace velmora
