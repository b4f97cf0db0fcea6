// The window through the keyboard and the accessibility bus: every control reachable by
// Tab, lists and fields named after their captions, the unit radios switched by the
// accessibility toggle action as by a click.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <set>

#include "app/control_ids.h"
#include "app/velmora_app.h"
#include "app_fixture.h"
#include "ui/bmp_button.h"
#include "ui/traffic_view.h"

namespace velmora::test {
namespace {

// The widgets a user works with (as opposed to labels and pictures).
bool IsControl(QWidget* widget) {
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QLineEdit*>(widget) || qobject_cast<QSlider*>(widget) ||
           qobject_cast<QTableWidget*>(widget) || qobject_cast<TrafficView*>(widget);
}

void ToggleByAccessibility(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

// Every visible control of the window lies on the Tab chain.
TEST_F(AppTest, EveryControlReachableByTab) {
    CVelmoraDlg& dlg = OpenWindow();
    std::set<QWidget*> chain;
    QWidget* widget = &dlg;
    do {
        widget = widget->nextInFocusChain();
        if (widget->isVisibleTo(&dlg) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            chain.insert(widget);
        }
    } while (widget != &dlg);
    int controls = 0;
    for (QWidget* child : dlg.findChildren<QWidget*>()) {
        // The inner line edit of an editable list is reached with its list.
        if (!IsControl(child) || !child->isVisibleTo(&dlg) ||
            qobject_cast<QComboBox*>(child->parentWidget())) {
            continue;
        }
        ++controls;
        EXPECT_TRUE(chain.count(child) == 1)
            << child->objectName().toStdString() << " " << child->metaObject()->className();
    }
    EXPECT_GE(controls, 40);  // the template's and the tool bar's
}

// Lists and fields carry the texts of their captions, and lists are labelled by them (the
// name of a list on Linux's accessibility bus); the panels name the rest.
TEST_F(AppTest, FieldsNamedAfterTheirCaptions) {
    const struct {
        int language;
        int id;
        int caption;  // 0: named after its panel
        const char* name;
    } cases[] = {
        {1, kCtlPort, kCtlComCaption, "Com"},
        {1, kCtlBaud, kCtlBaudCaption, "Baud"},
        {1, kCtlProtocol, kCtlProtocolCaption, "Protocol"},
        {1, kCtlOutputRate, kCtlOutputRateCaption, "Fre."},
        {1, kCtlNewAddress, kCtlNewAddressCaption, "Addr"},
        {1, kCtlDrawLength, kCtlDrawLengthCaption, "Draw length"},
        {1, kCtlValueList, 0, "Real-time data"},
        {1, kCtlTrafficBox, 0, "Raw data"},
        {0, kCtlPort, kCtlComCaption, "端口号"},
        {0, kCtlMode, kCtlModeCaption, "模式"},
        {0, kCtlValueList, 0, "实时数据"},
    };
    for (int language : {1, 0}) {
        const LanguageScope texts(language);
        ASSERT_TRUE(texts.ok());
        CVelmoraDlg& dlg = OpenWindow(language);
        for (const auto& c : cases) {
            if (c.language != language) {
                continue;
            }
            QWidget* field = dlg.Control(c.id);
            EXPECT_EQ(field->accessibleName(), QString::fromUtf8(c.name)) << c.id;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            if (qobject_cast<QComboBox*>(field) == nullptr) {
                EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.id;
            }
            if (c.caption != 0) {
                const auto labels = accessible->relations(QAccessible::Label);
                ASSERT_EQ(labels.size(), 1) << c.id;
                EXPECT_EQ(labels[0].first->object(), dlg.Control(c.caption)) << c.id;
            }
        }
        CloseWindow();
    }
}

class UnitAccessibilityTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        recorderOptions_.sleepPeriod = std::chrono::milliseconds(100);
        recorderOptions_.switchWait = std::chrono::milliseconds(20);
    }
};

// The toggle action switches the unit as a click does, and writes one unit header; a click
// on the unit already chosen still writes one.
TEST_F(UnitAccessibilityTest, ToggleActionSwitchesTheUnit) {
    CVelmoraDlg& dlg = OpenWindow();
    auto* g = qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitG));
    auto* ms2 = qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitMs2));
    auto* list = qobject_cast<QTableWidget*>(dlg.Control(kCtlValueList));
    qobject_cast<QAbstractButton*>(dlg.Control(kCtlStartStop))->click();
    ASSERT_TRUE(dlg.recording());

    ToggleByAccessibility(ms2);  // header 2
    EXPECT_TRUE(ms2->isChecked());
    EXPECT_FALSE(dlg.unitIsG());
    EXPECT_EQ(list->item(0, 0)->text(), "Value(m/s2)");
    g->click();  // header 3
    EXPECT_TRUE(dlg.unitIsG());
    EXPECT_EQ(list->item(0, 0)->text(), "Value(g)");
    g->click();                  // header 4: the unit already chosen
    ToggleByAccessibility(ms2);  // header 5
    EXPECT_FALSE(dlg.unitIsG());
    ms2->click();  // header 6

    qobject_cast<QAbstractButton*>(dlg.Control(kCtlStartStop))->click();
    const QString path = dlg.recordFilePath();
    QStringList lines;
    ASSERT_TRUE(WaitUntil(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            lines = QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            return lines.size() >= 6;
        },
        5000));
    Pump(300);
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    const char* units[] = {"(g)", "(m/s2)", "(g)", "(g)", "(m/s2)", "(m/s2)"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString("xAcc") + units[i])) << i;
    }
}

}  // namespace
}  // namespace velmora::test
