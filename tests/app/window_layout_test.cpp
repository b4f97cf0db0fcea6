// The window as a whole: controls scaled with the window, size limits, minimising, the
// link area, the pictures of each language, the view switch's hover mark and the help tips.
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolTip>
#include <map>

#include "app/bitmap_ids.h"
#include "app/control_ids.h"
#include "app/string_table.h"
#include "app/velmora_app.h"
#include "app_fixture.h"
#include "chart_test_support.h"
#include "ui/bmp_button.h"
#include "ui/template_table.h"
#include "ui/toolbar_dlg.h"
#include "ui/window_art.h"

namespace velmora::test {
namespace {

using Rects = std::map<int, QRect>;

Rects ControlRects(CVelmoraDlg& dlg) {
    Rects rects;
    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    for (int i = 0; i < count; ++i) {
        if (QWidget* control = dlg.Control(controls[i].id)) {
            rects[controls[i].id] = control->geometry();
        }
    }
    return rects;
}

bool KeepsHeight(CVelmoraDlg& dlg, int id) {
    static const int kButtonsAndPath[] = {
        kCtlOpen,       kCtlSave,   kCtlStartStop, kCtlSetBaud, kCtlSetOutputRate,
        kCtlSetAddress, kCtlBrowse, kCtlSetParity, kCtlConnect, kCtlRecordPath};
    return std::find(std::begin(kButtonsAndPath), std::end(kButtonsAndPath), id) !=
               std::end(kButtonsAndPath) ||
           qobject_cast<QComboBox*>(dlg.Control(id)) != nullptr;
}

int Nearest(double v) {
    return static_cast<int>(v + 0.5);
}

class WindowLayoutTest : public AppTest {
  protected:
    // Resizes the window as the user's drag does and lets it settle.
    void ResizeTo(CVelmoraDlg& dlg, const QSize& size) {
        dlg.resize(size);
        Pump(10);
    }
};

// Twice the start-up size: every rectangle doubles, except that the push buttons, the path
// field and the drop-down boxes keep their height; the tool bar still shows every button.
TEST_F(WindowLayoutTest, DoublingTheWindowDoublesEveryControl) {
    CVelmoraDlg& dlg = OpenWindow();
    const QSize start = dlg.size();
    const Rects before = ControlRects(dlg);
    dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);  // the offscreen screen is small
    ResizeTo(dlg, start * 2);
    ASSERT_EQ(dlg.size(), start * 2);
    for (const auto& [id, was] : ControlRects(dlg)) {
        const QRect& old = before.at(id);
        if (id == kCtlToolbarArea) {
            // The host keeps its right edge and widens leftwards to show its buttons.
            EXPECT_EQ(was.left() + was.width(), 2 * (old.left() + old.width())) << id;
            EXPECT_EQ(was.top(), 2 * old.top()) << id;
            continue;
        }
        const QRect expected(2 * old.left(), 2 * old.top(), 2 * old.width(),
                             KeepsHeight(dlg, id) ? old.height() : 2 * old.height());
        EXPECT_EQ(was, expected) << "control " << id;
    }
    auto* host = dynamic_cast<CToolbarDlg*>(dlg.Control(kCtlToolbarArea));
    for (QAction* action : host->toolBar()->actions()) {
        EXPECT_TRUE(host->toolBar()->widgetForAction(action)->isVisible());
    }
    EXPECT_EQ(dlg.logoRect(), dlg.Control(kCtlLogo)->geometry());
}

// The window never becomes smaller than at start-up nor larger than the screen.
TEST_F(WindowLayoutTest, SizeLimits) {
    CVelmoraDlg& dlg = OpenWindow();
    EXPECT_EQ(dlg.minimumSize(), dlg.clientSize());
    EXPECT_EQ(dlg.size(), dlg.clientSize());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(dlg.maximumSize(), screen.expandedTo(dlg.clientSize()));
    ResizeTo(dlg, dlg.clientSize() / 2);
    EXPECT_EQ(dlg.size(), dlg.clientSize());
}

// Fifty random sizes, then the start-up size again: every control is back where it was
// (each layout scales from the start-up rectangles, so no rounding error adds up).
TEST_F(WindowLayoutTest, RandomResizesAndBackGiveTheStartUpRectangles) {
    CVelmoraDlg& dlg = OpenWindow();
    const QSize start = dlg.size();
    const Rects before = ControlRects(dlg);
    dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QRandomGenerator random(20261215);
    for (int i = 0; i < 50; ++i) {
        ResizeTo(dlg, QSize(start.width() + random.bounded(start.width()),
                            start.height() + random.bounded(start.height())));
    }
    ResizeTo(dlg, start);
    EXPECT_EQ(ControlRects(dlg), before);
}

// One resize scales each edge from the start-up rectangle, rounded half up.
TEST_F(WindowLayoutTest, OneResizeScalesEachEdge) {
    CVelmoraDlg& dlg = OpenWindow();
    const QSize start = dlg.size();
    const Rects before = ControlRects(dlg);
    dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize size(start.width() * 13 / 10 + 1, start.height() * 17 / 10 + 3);
    ResizeTo(dlg, size);
    const float sx = float(size.width()) / float(start.width());
    const float sy = float(size.height()) / float(start.height());
    for (const auto& [id, now] : ControlRects(dlg)) {
        if (id == kCtlToolbarArea) {
            continue;
        }
        const QRect& old = before.at(id);
        const int top = Nearest(old.top() * double(sy));
        EXPECT_EQ(now.left(), Nearest(old.left() * double(sx))) << id;
        EXPECT_EQ(now.top(), top) << id;
        EXPECT_EQ(now.left() + now.width(), Nearest((old.left() + old.width()) * double(sx))) << id;
        EXPECT_EQ(now.top() + now.height(), KeepsHeight(dlg, id)
                                                ? top + old.height()
                                                : Nearest((old.top() + old.height()) * double(sy)))
            << id;
    }
}

// Minimised, a size change lays nothing out; restored, the window is laid out again for
// the size it had before.
TEST_F(WindowLayoutTest, MinimiseAndRestore) {
    CVelmoraDlg& dlg = OpenWindow();
    dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ResizeTo(dlg, dlg.size() * 3 / 2);
    const Rects laidOut = ControlRects(dlg);
    QWidget* chart = dlg.Control(kCtlChart);

    dlg.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(dlg.isMinimized());
    chart->setGeometry(0, 0, 10, 10);  // a layout would put it back
    QResizeEvent minimised(QSize(0, 0), dlg.size());
    QCoreApplication::sendEvent(&dlg, &minimised);
    EXPECT_EQ(chart->geometry(), QRect(0, 0, 10, 10));

    dlg.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(ControlRects(dlg), laidOut);
}

// The hand pointer strictly inside the link area, not on its border, and only while LINK
// holds a web address; a click there opens it, and nothing else.
TEST_F(WindowLayoutTest, LinkArea) {
    std::vector<QUrl> opened;
    openUrl_ = [&opened](const QUrl& url) { opened.push_back(url); };
    WriteConfig("[Config]\nLINK=https://velmora.example/help\n");
    CVelmoraDlg& dlg = OpenWindow();
    const QRect area = dlg.logoRect();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_EQ(area, dlg.Control(kCtlLogo)->geometry());
    const struct {
        QPoint at;
        bool inside;
    } points[] = {
        {area.center(), true},
        {area.topLeft() + QPoint(1, 1), true},
        {QPoint(area.left(), area.center().y()), false},
        {QPoint(area.center().x(), area.top()), false},
        {QPoint(area.left() + area.width(), area.center().y()), false},
        {QPoint(area.center().x(), area.top() + area.height()), false},
        {QPoint(5, 5), false},
    };
    for (const auto& p : points) {
        SendMouse(&dlg, QEvent::MouseMove, p.at);
        EXPECT_EQ(dlg.cursor().shape() == Qt::PointingHandCursor, p.inside)
            << p.at.x() << "," << p.at.y();
        SendMouse(&dlg, QEvent::MouseButtonPress, p.at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(&dlg, QEvent::MouseButtonRelease, p.at, Qt::LeftButton);
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("https://velmora.example/help"));

    // Not a web address, or none: nothing is opened, and the mark shows no hand.
    for (const char* link :
         {"file:///etc/passwd", "javascript:alert(1)", "velmora.example", "https://", ""}) {
        WriteConfig(std::string("[Config]\nLINK=") + link + "\n");
        SendMouse(&dlg, QEvent::MouseMove, area.center());
        EXPECT_NE(dlg.cursor().shape(), Qt::PointingHandCursor) << link;
        SendMouse(&dlg, QEvent::MouseButtonRelease, area.center(), Qt::LeftButton);
        EXPECT_EQ(opened.size(), 2u) << link;
    }
}

// The language picks the pictures: the background and the view switch's two pictures.
TEST_F(WindowLayoutTest, LanguagePicksThePictures) {
    const struct {
        int language;
        int background;
        std::array<int, 4> viewSwitch;
    } cases[] = {
        {1,
         kBmpBackgroundEnglish,
         {kBmpTimeEnglish, kBmpSpectrumEnglish, kBmpHoverLeft, kBmpHoverRight}},
        {0,
         kBmpBackgroundChinese,
         {kBmpTimeChinese, kBmpSpectrumChinese, kBmpHoverLeft, kBmpHoverRight}},
    };
    for (const auto& c : cases) {
        CVelmoraDlg& dlg = OpenWindow(c.language);
        EXPECT_EQ(dlg.backgroundBitmapId(), c.background);
        EXPECT_EQ(dynamic_cast<CBmpButton*>(dlg.Control(kCtlViewSwitch))->imageIds(), c.viewSwitch);
        CloseWindow();
    }
    // The two versions differ in their captions only; every picture is drawn at any size.
    const QSize size(1017, 619);
    EXPECT_NE(RenderBitmap(kBmpBackgroundChinese, size), RenderBitmap(kBmpBackgroundEnglish, size));
    EXPECT_NE(RenderBitmap(kBmpTimeChinese, {276, 15}), RenderBitmap(kBmpTimeEnglish, {276, 15}));
    for (int id : {190, 192, 194, 195, 196, 197, 198, 199}) {
        EXPECT_EQ(RenderBitmap(id, {2800, 1800}).size(), QSize(2800, 1800)) << id;
    }
    EXPECT_TRUE(RenderBitmap(191, size).isNull());
}

// The hover mark darkens the tab under the mouse and leaves the other unchanged; a pressed
// switch shows no hover mark.
TEST_F(WindowLayoutTest, HoverMarkDarkensTheTabUnderTheMouse) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* tabs = dynamic_cast<CBmpButton*>(dlg.Control(kCtlViewSwitch));
    const QImage plain = tabs->grab().toImage();
    const QPoint left(tabs->width() / 4, 2), right(tabs->width() * 3 / 4, 2);
    SendMouse(tabs, QEvent::MouseMove, QPointF(right));
    ASSERT_TRUE(tabs->hovering());
    const QImage hovered = tabs->grab().toImage();
    EXPECT_EQ(hovered.pixel(left), plain.pixel(left));
    EXPECT_LT(qGray(hovered.pixel(right)), qGray(plain.pixel(right)));
    EXPECT_EQ(hovered.pixel(right), plain.pixel(right) & QColor(200, 200, 200).rgb());
    tabs->setDown(true);
    EXPECT_EQ(tabs->grab().toImage().pixel(right), plain.pixel(right));
    tabs->setDown(false);
}

// Each help mark shows its tip from the string table, wrapped to 159 pixels.
TEST_F(WindowLayoutTest, HelpTipsWrapAt159Pixels) {
    for (int language : {1, 0}) {
        const LanguageScope texts(language);
        ASSERT_TRUE(texts.ok());
        CVelmoraDlg& dlg = OpenWindow(language);
        const struct {
            int mark;
            int text;
        } tips[] = {{kCtlHelpSerial, kStrTipSerial},  {kCtlHelpSystem, kStrTipSystem},
                    {kCtlHelpDevice, kStrTipDevice},  {kCtlHelpSave, kStrTipSave},
                    {kCtlHelpChart, kStrTipChart},    {kCtlHelpValues, kStrTipValues},
                    {kCtlHelpTraffic, kStrTipTraffic}};
        const QFontMetrics metrics(QToolTip::font());
        for (const auto& tip : tips) {
            QWidget* mark = dlg.Control(tip.mark);
            ASSERT_EQ(mark->toolTip(), LoadString(tip.text));
            const QPoint at = mark->rect().center();
            QHelpEvent event(QEvent::ToolTip, at, mark->mapToGlobal(at));
            QCoreApplication::sendEvent(mark, &event);
            const QString shown = QToolTip::text();
            for (const QString& line : shown.split('\n')) {
                EXPECT_LE(metrics.horizontalAdvance(line), 159) << line.toStdString();
            }
            QString joined = shown;
            EXPECT_EQ(joined.remove('\n').remove(' '), QString(LoadString(tip.text)).remove(' '));
            QToolTip::hideText();
        }
        EXPECT_GT(QFontMetrics(QToolTip::font()).horizontalAdvance(LoadString(kStrTipSystem)), 159);
        CloseWindow();
    }
}

}  // namespace
}  // namespace velmora::test
