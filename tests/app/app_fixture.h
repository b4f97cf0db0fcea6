#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/velmora_dlg.h"
#include "sim_peer.h"

namespace velmora::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed; true when it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for a while.
void Pump(int ms);
// CPU time (user + system) of this process, in seconds.
double ProcessCpuSeconds();
// "01 03 00 ..." (blank-separated, as the simulator logs them).
std::string Hex(const std::vector<uint8_t>& bytes);

// The texts of a language (0 Chinese, 1 English) for the life of a scope.
class LanguageScope {
  public:
    explicit LanguageScope(int languageIndex);
    ~LanguageScope();
    // False when the Chinese texts could not be put in place.
    bool ok() const { return ok_; }

  private:
    QTranslator translator_;
    bool ok_;
};

// The window's own skin (resources/skin.qss, copied into `configDir`) for a scope.
class SkinScope {
  public:
    explicit SkinScope(const QString& configDir);
    ~SkinScope();
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

// One test's own folder tree: bin/, config/, data/, and links for virtual sensors.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString Root() const { return dir_.path(); }
    QString ConfigPath() const { return dir_.filePath(QStringLiteral("config/Config.ini")); }
    std::string LinkPath(const std::string& name) const;
    // velmora-sim behind the link `name`, with its own options.
    std::unique_ptr<SimPeer> StartSim(const std::string& name,
                                      const std::vector<std::string>& options);
    void WriteConfig(const std::string& text);
    std::string ReadConfig() const;

    // The program velmora itself, started in bin/ on the offscreen platform; its standard
    // error goes to the test log.
    void StartVelmora(QProcess& velmora, const QStringList& arguments = {},
                      QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);

    // The window with its real controls, listing systemPorts_, recording messages.
    CVelmoraDlg& OpenWindow(int languageIndex = 1);
    void CloseWindow();

    QTemporaryDir dir_;
    // Given to the next window: the recorder's timings, the answer of the folder picker
    // and the serial devices the system lists (none unless a test names some).
    CsvRecorderOptions recorderOptions_;
    std::function<QString(const QString& title)> chooseFolder_;
    std::function<void(const QUrl&)> openUrl_;
    QStringList systemPorts_;  // the serial devices the system lists
    QString notificationBus_;  // where alarm notifications go (none unless a test names one)
    std::unique_ptr<CVelmoraDlg> dlg_;
    std::vector<UserMessage> messages_;
};

}  // namespace velmora::test
