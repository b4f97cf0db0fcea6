/*
 * Turns the Qt event loop under a time limit and builds the surroundings of a window test:
 * folders, configuration, simulator, language, skin and the window itself. Paths hang off one
 * temporary folder, which SetUp fills before anything else uses it. OpenWindow hands the fixture's
 * members to the dialog as options, so a test sets them first; TearDown closes whatever window is
 * left.
 */
#include "app_fixture.h"

#include <sys/times.h>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <ctime>

#include "app/velmora_app.h"
#include "ui/template_controls.h"

namespace velmora::test {

// The condition is tested before the deadline, so one that already holds returns true without
// turning the loop. A slow event handler can overrun the limit.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning on a full core when no events are pending.
        QThread::msleep(2);
    }
    return true;
}

void Pump(int ms) {
    WaitUntil([] { return false; }, ms);
}

double ProcessCpuSeconds() {
    tms times{};
    ::times(&times);
    // times() counts clock ticks: at 100 ticks per second, 150 user and 50 system ticks give 2.0
    // s.
    return static_cast<double>(times.tms_utime + times.tms_stime) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Room for a blank, two digits and the terminating zero.
    char byte[4];
    for (uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, text.empty() ? "%02x" : " %02x", b);
        text += byte;
    }
    return text;
}

// Any index but 0 installs nothing and counts as ok.
LanguageScope::LanguageScope(int languageIndex)
    : ok_(languageIndex != 0 || InstallLanguage(0, translator_)) {}

LanguageScope::~LanguageScope() {
    QCoreApplication::removeTranslator(&translator_);
}

// QFile::copy never overwrites, so a configDir that already holds skin.qss makes ok() false and
// LoadSkin is skipped.
SkinScope::SkinScope(const QString& configDir)
    : ok_(QFile::copy(QStringLiteral(VELMORA_SKIN_FILE), configDir + "/skin.qss") &&
          LoadSkin(configDir)) {}

SkinScope::~SkinScope() {
    qApp->setStyleSheet(QString());
}

void AppTest::SetUp() {
    // A fatal failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(dir_.isValid());
    for (const char* folder : {"bin", "config", "data", "picture"}) {
        QDir(dir_.path()).mkpath(QString::fromLatin1(folder));
    }
}

void AppTest::TearDown() {
    CloseWindow();
}

std::string AppTest::LinkPath(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

std::unique_ptr<SimPeer> AppTest::StartSim(const std::string& name,
                                           const std::vector<std::string>& options) {
    auto sim = std::make_unique<SimPeer>(LinkPath(name), LinkPath(name + ".log"), options);
    EXPECT_TRUE(sim->Started()) << "velmora-sim did not start";
    return sim;
}

void AppTest::WriteConfig(const std::string& text) {
    QFile file(ConfigPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// A file that cannot be opened reads as empty text.
std::string AppTest::ReadConfig() const {
    QFile file(ConfigPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

void AppTest::StartVelmora(QProcess& velmora, const QStringList& arguments,
                           QProcess::ProcessChannelMode channels) {
    velmora.setWorkingDirectory(Root() + "/bin");
    // Starts from the system's variables because setProcessEnvironment replaces the whole set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    velmora.setProcessEnvironment(environment);
    velmora.setProcessChannelMode(channels);
    velmora.start(QStringLiteral(VELMORA_PROGRAM), arguments);
}

CVelmoraDlg& AppTest::OpenWindow(int languageIndex) {
    DlgOptions options;
    options.configDir = dir_.filePath(QStringLiteral("config"));
    options.programFilePath = dir_.filePath(QStringLiteral("bin/velmora"));
    options.pictureDir = dir_.filePath(QStringLiteral("picture"));
    options.languageIndex = languageIndex;
    options.createControls = CreateTemplateControls;
    // Read through the fixture at each call, so later changes to systemPorts_ show; chooseFolder_
    // and openUrl_ are copied now.
    options.systemPorts = [this] { return systemPorts_; };
    options.showMessage = [this](const UserMessage& message) { messages_.push_back(message); };
    options.chooseFolder = chooseFolder_;
    options.openUrl = openUrl_;
    options.recorderOptions = recorderOptions_;
    // Never the desktop's own bus: a test's alarms must not reach a real desktop.
    options.notificationBus =
        notificationBus_.isEmpty() ? QStringLiteral("unix:path=/nonexistent") : notificationBus_;
    dlg_ = std::make_unique<CVelmoraDlg>(std::move(options));
    dlg_->show();
    return *dlg_;
}

void AppTest::CloseWindow() {
    // The check lets a test close the window itself before TearDown does so again.
    if (dlg_) {
        dlg_->close();
        dlg_.reset();
    }
}

}  // namespace velmora::test
