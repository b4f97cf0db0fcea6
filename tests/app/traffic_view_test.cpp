// The traffic box's view: wrapping, taking in more text, scrolling, selection and copy.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>

#include "chart_test_support.h"
#include "ui/traffic_view.h"

namespace velmora::test {
namespace {

class TrafficViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QFont mono("Liberation Mono");
        mono.setPixelSize(10);
        view.setFont(mono);
        view.resize(200, 120);
        view.show();
        charWidth = QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('0'));
        rowHeight = QFontMetrics(view.font()).lineSpacing();
    }
    // The point in the viewport of the character at `column` of the `row`-th row in sight.
    QPoint At(int row, double column) const {
        return {4 + static_cast<int>(column * charWidth + charWidth / 4),
                4 + row * rowHeight + rowHeight / 2};
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                  modifiers);
        SendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                  modifiers);
    }
    void PressCtrl(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    TrafficView view;
    double charWidth = 0;
    int rowHeight = 0;
};

TEST_F(TrafficViewTest, WrapsAtSpacesAndContinuesTheLastLine) {
    const int columns = static_cast<int>((view.viewport()->width() - 8) / charWidth);
    std::string line = "Rx:";
    while (static_cast<int>(line.size()) < 3 * columns) {
        line += " 5a";
    }
    view.AppendText(line.substr(0, 10));  // a reply still arriving
    view.AppendText(line.substr(10) + "\r\nTx: 01 03 \r\n");
    EXPECT_EQ(view.toPlainText().toStdString(), line + "\nTx: 01 03 \n");
    view.selectAll();
    EXPECT_EQ(view.selectedText(), view.toPlainText());
    // Each row holds whole byte pairs: the first row ends in a blank, the second starts
    // with a pair, and the long line takes at least three rows.
    Click(At(1, 0));
    SendMouse(view.viewport(), QEvent::MouseButtonDblClick, At(1, 0), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_EQ(view.selectedText(), "5a");
    EXPECT_GE(view.RowCount(), 3 + 2);  // the line, the request and the empty last line

    // A narrower box wraps the same text into more rows, a wider one into fewer.
    const int rows = view.RowCount();
    view.resize(120, 120);
    EXPECT_GT(view.RowCount(), rows);
    view.resize(800, 120);
    EXPECT_EQ(view.RowCount(), 3);
}

TEST_F(TrafficViewTest, NewTextScrollsToTheEndAndClearsTheSelection) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "Tx: 01 03 00 00 00 18 45 c0 \r\n";
    }
    view.SetText(text);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    Drag(view.viewport(), At(0, 0), At(0, 6), Qt::LeftButton);
    EXPECT_EQ(view.selectedText(), "Tx: 01");
    PressCtrl(Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), "Tx: 01");
    Click(At(1, 2), Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), "Tx: 01 03 00 00 00 18 45 c0 \nTx");

    view.AppendText("Rx: 01 \r\n");
    EXPECT_EQ(view.selectedText(), "");
    EXPECT_EQ(bar->value(), bar->maximum());
    view.SetText("Tx: 02 \r\n");
    EXPECT_EQ(view.toPlainText(), "Tx: 02 \n");
    EXPECT_EQ(bar->maximum(), 0);
    PressCtrl(Qt::Key_A);
    EXPECT_EQ(view.selectedText(), "Tx: 02 \n");
}

TEST_F(TrafficViewTest, AssistiveToolsReadTheText) {
    view.AppendText("Rx: 7e 01 \r\n");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Rx: 7e 01 \n");
}

}  // namespace
}  // namespace velmora::test
