// Pictures of the analysis window for a person to look at, in both languages: a recording
// of velmora-sim whose amplitudes drift, a stretch chosen, the spectrum and the
// spectrogram. Left in build/screenshots/ beside the main window's.
#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include "app_fixture.h"
#include "sim_recording.h"
#include "ui/analysis_window.h"
#include "ui/recording_opener.h"

namespace velmora::test {
namespace {

// The parameter is the language index handed to LanguageScope. Each case gets its own AppTest
// folder tree, so the two share only the output folder.
class AnalysisScreenshotTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(AnalysisScreenshotTest, BothLanguages) {
    const int language = GetParam();
    const QString prefix = language == 0 ? "zh" : "en";
    // Declared before the host and opener, so the translator and the skin are in place while
    // widgets are built and outlive them.
    const LanguageScope texts(language);
    ASSERT_TRUE(texts.ok());
    const SkinScope skin(Root() + "/config");
    ASSERT_TRUE(skin.ok());
    std::string why;
    const std::string file =
        RecordSimulator(VELMORA_CLI, Root().toStdString(), 12, &why, {"--drift", "12:0.3:1"});
    ASSERT_FALSE(file.empty()) << why;

    QWidget host;
    RecordingOpenerOptions options;
    options.configDir = Root() + "/config";
    CRecordingOpener opener(&host, options);
    // Set by the windowOpened handler while WaitUntil turns the event loop; the ASSERT there stops
    // a null pointer from being used below.
    CAnalysisWindow* window = nullptr;
    QObject::connect(&opener, &CRecordingOpener::windowOpened,
                     [&window](CAnalysisWindow* opened) { window = opened; });
    opener.Open({QString::fromStdString(file)});
    ASSERT_TRUE(WaitUntil([&] { return window != nullptr; }, 20000));
    window->resize(1360, 880);
    window->SetStretch(3, 7);
    // No condition tells when drawing is done, so the loop simply runs for a fixed time before the
    // grab.
    Pump(800);

    const QString folder = QStringLiteral(VELMORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // The prefix keeps the languages apart: zh-analysis.png and en-analysis.png.
    EXPECT_TRUE(window->grab().save(QString("%1/%2-analysis.png").arg(folder, prefix)));
    window->chartTabs()->setCurrentIndex(1);
    window->SetQuantity(SpectrumQuantity::Velocity);
    Pump(500);
    EXPECT_TRUE(window->grab().save(QString("%1/%2-analysis-spectrogram.png").arg(folder, prefix)));
    window->close();
}

// The generator replaces the numeric suffix, giving names that end in BothLanguages/English and
// BothLanguages/Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, AnalysisScreenshotTest, ::testing::Values(1, 0),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace velmora::test
