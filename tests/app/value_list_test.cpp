// The value list in the window: its labels per language, model and unit, the chart's
// left-axis title, the row height and column rule, the highlighted row.
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>

#include "app/control_ids.h"
#include "app_fixture.h"
#include "ui/chart_ctrl.h"
#include "ui/my_list_ctrl.h"

namespace velmora::test {
namespace {

// None is a state of its own, not another name for G: both expect values in g, but the first row
// reads "Acc(g)" until a unit button is clicked and "Value(g)" after G.
enum class Unit { None, G, Ms2 };

// One combination of language, model and unit with the texts expected for it; the strings are
// UTF-8 and go through QString::fromUtf8 before they are compared.
struct LabelCase {
    const char* name;
    int language;  // 0 Chinese, 1 English
    int model;     // Model list entry
    Unit unit;     // the unit button clicked, if any
    // Column 0 from top to bottom.
    std::array<const char*, 5> rows;
    const char* axisTitle;
};

// Models 0 and 1 expect maximum and minimum in rows 1 and 2, models 2 and 3 velocity and
// amplitude. The unit reaches only the acceleration rows: in En5400Ms2 rows 0 and 3 turn to m/s2
// while "Vel(m/s)" and "Ampl(m)" stay. The axis title is the same English text in both languages.
const LabelCase kLabelCases[] = {
    {"En5100", 1, 0, Unit::None, {"Acc(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}, "Value   (g)"},
    {"En5100G", 1, 0, Unit::G, {"Value(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}, "Value   (g)"},
    {"En5100Ms2",
     1,
     0,
     Unit::Ms2,
     {"Value(m/s2)", "Max(m/s2)", "Min(m/s2)", "Vp(m/s2)", "Fre(Hz)"},
     "Value   (m/s2)"},
    {"En5200Ms2",
     1,
     1,
     Unit::Ms2,
     {"Value(m/s2)", "Max(m/s2)", "Min(m/s2)", "Vp(m/s2)", "Fre(Hz)"},
     "Value   (m/s2)"},
    {"En5300",
     1,
     2,
     Unit::None,
     {"Acc(g)", "Vel(m/s)", "Ampl(m)", "Vp(g)", "Fre(Hz)"},
     "Value   (g)"},
    {"En5300G",
     1,
     2,
     Unit::G,
     {"Value(g)", "Vel(m/s)", "Ampl(m)", "Vp(g)", "Fre(Hz)"},
     "Value   (g)"},
    {"En5400Ms2",
     1,
     3,
     Unit::Ms2,
     {"Value(m/s2)", "Vel(m/s)", "Ampl(m)", "Vp(m/s2)", "Fre(Hz)"},
     "Value   (m/s2)"},
    {"Zh5100",
     0,
     0,
     Unit::None,
     {"加速度(g)", "最大值(g)", "最小值(g)", "峰值(g)", "频率(Hz)"},
     "Value   (g)"},
    {"Zh5200G",
     0,
     1,
     Unit::G,
     {"数值(g)", "最大值(g)", "最小值(g)", "峰值(g)", "频率(Hz)"},
     "Value   (g)"},
    {"Zh5100Ms2",
     0,
     0,
     Unit::Ms2,
     {"数值(m/s2)", "最大值(m/s2)", "最小值(m/s2)", "峰值(m/s2)", "频率(Hz)"},
     "Value   (m/s2)"},
    {"Zh5300",
     0,
     2,
     Unit::None,
     {"加速度(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"},
     "Value   (g)"},
    {"Zh5400G",
     0,
     3,
     Unit::G,
     {"数值(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"},
     "Value   (g)"},
    {"Zh5300Ms2",
     0,
     2,
     Unit::Ms2,
     {"数值(m/s2)", "速度(m/s)", "振幅(m)", "峰值(m/s2)", "频率(Hz)"},
     "Value   (m/s2)"},
};

class ValueListLabelTest : public AppTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ValueListLabelTest, RowsAndAxisTitle) {
    const LabelCase& c = GetParam();
    CVelmoraDlg& dlg = OpenWindow(c.language);
    auto* models = qobject_cast<QComboBox*>(dlg.Control(kCtlModel));
    models->setCurrentIndex(c.model);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it to stand in for the user.
    emit models->activated(c.model);
    if (c.unit != Unit::None) {
        qobject_cast<QRadioButton*>(dlg.Control(c.unit == Unit::G ? kCtlUnitG : kCtlUnitMs2))
            ->click();
    }
    auto* list = dynamic_cast<CMyListCtrl*>(dlg.Control(kCtlValueList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 5);
    ASSERT_EQ(list->columnCount(), 4);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), QString::fromUtf8(c.rows[row])) << "row " << row;
        for (int column = 1; column < 4; ++column) {
            // item() returns null for a cell that was never filled, which counts as empty just as
            // a blank text does.
            const QTableWidgetItem* cell = list->item(row, column);
            EXPECT_TRUE(cell == nullptr || cell->text().isEmpty());
        }
    }
    auto* chart = dynamic_cast<CChartCtrl*>(dlg.Control(kCtlChart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->LeftAxisTitle(), QString::fromUtf8(c.axisTitle));
    // With no button clicked the window must still report g.
    EXPECT_EQ(dlg.unitIsG(), c.unit != Unit::Ms2);
    // The model is stored and names the next recording file.
    const QString code = models->itemText(c.model);
    EXPECT_EQ(dlg.modelName(), code);
    EXPECT_NE(ReadConfig().find("MODEL=" + code.toStdString()), std::string::npos);
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Labels, ValueListLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Columns and rows follow the list's size; a selected row is highlighted without focus.
TEST_F(AppTest, ValueListFitsAndHighlights) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* list = dynamic_cast<CMyListCtrl*>(dlg.Control(kCtlValueList));
    ASSERT_NE(list, nullptr);
    const QStringList headers = {" Info", " X ", " Y ", " Z "};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(list->horizontalHeaderItem(column)->text(), headers[column]);
    }
    // Two shapes, so that neither the row height nor the column widths can pass as fixed numbers.
    for (const QSize size : {QSize(300, 210), QSize(451, 140)}) {
        list->resize(size);
        // Read after the resize, since the column widths are checked against the new viewport.
        const int w = list->viewport()->width();
        EXPECT_EQ(list->rowHeight(), list->contentsRect().height() / 7);
        for (int row = 0; row < 5; ++row) {
            // The list's own rowHeight() hides the base class's per-row one, hence the qualified
            // call; it shows that the height was really applied to each row.
            EXPECT_EQ(list->QTableWidget::rowHeight(row), list->rowHeight());
        }
        // The labels take what the widest needs; the axes share the rest.
        const int first = list->columnWidth(0);
        const QFontMetrics metrics(list->font());
        EXPECT_GE(first, metrics.horizontalAdvance("Value(m/s2)") + 6);
        EXPECT_EQ(list->columnWidth(1), (w - first) / 3);
        EXPECT_EQ(list->columnWidth(2), (w - first) / 3);
        // The last column takes at least what the division leaves over: with 200 pixels to share,
        // the axes get 66, 66 and 68 or more.
        EXPECT_GE(list->columnWidth(3), w - first - 2 * ((w - first) / 3));
    }
    // Focus goes to another control first, so the highlight checked below can't come from the list
    // having it.
    dlg.Control(kCtlOpen)->setFocus();
    list->selectRow(1);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_TRUE(list->RowHighlighted(1));
    EXPECT_FALSE(list->RowHighlighted(0));
}

}  // namespace
}  // namespace velmora::test
