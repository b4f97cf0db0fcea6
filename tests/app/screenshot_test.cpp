// Pictures of the window for a person to look at: both languages at the start-up size, at
// one and a half times that size and filling a 1400 x 900 screen, with a virtual sensor
// streaming. Runs under Xvfb on the X11 platform; the pictures are left in
// build/screenshots/.
#include <QApplication>
#include <QDir>
#include <QScreen>

#include "app_fixture.h"
#include "ui/recording_opener.h"

namespace velmora::test {
namespace {

class ScreenshotTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenshotTest, BothLanguagesAtThreeSizes) {
    const int language = GetParam();
    const QString prefix = language == 0 ? "zh" : "en";
    const LanguageScope texts(language);
    ASSERT_TRUE(texts.ok());
    const SkinScope skin(Root() + "/config");
    ASSERT_TRUE(skin.ok());
    auto sim = StartSim("sensor", {"--protocol", "Modbus03", "--model", "VT5300", "--mode", "auto",
                                   "--rate", "200", "--signal", "x=2:1.0,y=5:0.5,z=12.5:0.25"});
    WriteConfig(
        "[Config]\nMODEL=VT5300\nPROTOCOL=1\nADDR=1\nCOM=1\nBAUD=2\nPARITY=0\n[Ports]\nCOM1=" +
        LinkPath("sensor") + "\n");
    CVelmoraDlg& dlg = OpenWindow(language);
    AttachRecordingOpener(&dlg, {});  // as the program gives it its "Open recording" button
    ASSERT_TRUE(WaitUntil([&] { return dlg.measuredRate() > 0; }, 10000));
    Pump(1500);  // a full chart and a filled value list

    const QString folder = QStringLiteral(VELMORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QSize start = dlg.size();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        const char* name;
        QSize size;
    } shots[] = {{"startup", start}, {"1.5x", start * 3 / 2}, {"maximised", screen}};
    for (const auto& shot : shots) {
        // Larger than the screen only for the picture.
        dlg.setMaximumSize(shot.size.expandedTo(dlg.maximumSize()));
        dlg.resize(shot.size);
        Pump(700);
        const QImage picture = dlg.grab().toImage();
        EXPECT_EQ(picture.size(), shot.size.expandedTo(start)) << shot.name;
        const QString path = QString("%1/%2-%3.png").arg(folder, prefix, shot.name);
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }
    CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, ::testing::Values(1, 0), [](const auto& info) {
    return std::string(info.param == 0 ? "Chinese" : "English");
});

}  // namespace
}  // namespace velmora::test
