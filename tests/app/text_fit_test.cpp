// Every text of the window reads in full at the start-up size, in both languages: labels,
// buttons, lists (each entry), radios, the path box's file name, the view switch's tabs,
// the value list's labels and its longest values, the cursor readouts and the tool bar.
// Captions keep clear of their neighbours, and every box shows the window's face.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolBar>

#include "app/control_ids.h"
#include "app/string_table.h"
#include "app/velmora_app.h"
#include "app_fixture.h"
#include "ui/bmp_button.h"
#include "ui/my_list_ctrl.h"
#include "ui/tab_button.h"
#include "ui/template_table.h"
#include "ui/toolbar_dlg.h"
#include "ui/window_art.h"
#include "ui/zone_cell.h"

namespace velmora::test {
namespace {

struct Shortfall {
    int id;
    QString text;
    int needed;
    int available;
};

QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

// The texts a control shows at some time, beyond the one it shows now.
QStringList RunTimeTexts(int id) {
    switch (id) {
        case kCtlOpen:
            return {LoadString(kStrOpen), LoadString(kStrClose)};
        case kCtlStartStop:
            return {LoadString(kStrStart), LoadString(kStrStop)};
        case kCtlModeLabel:
            return {LoadString(kStrAnswerOutput) + ":", LoadString(kStrAutoOutput) + ":"};
        case kCtlRate:
            return {"1000"};
        case kCtlMissCount:
            return {"99999"};
        // The widest each shows: a four-digit frequency, a negative value in m/s2 (16 g
        // each way at most), a difference as wide.
        case kCtlReadout1:
            return {"xPos:10.235s", "xPos:1000.000Hz", "xPos:18:00:05"};
        case kCtlReadout2:
            return {"yPos:-0.250g", "yPos:-156.906m/s2", "yPos:156.906mm/s"};
        case kCtlReadout3:
            return {"xDiff:9.995s", "xDiff:-999.999Hz", "xDiff:168:00:00"};
        case kCtlReadout4:
            return {"yDiff:1.250g", "yDiff:313.812m/s2", "yDiff:156.906mm/s"};
        // The condition panel: the widest band, the sensor's own, every axis in alarm.
        case kCtlConditionNote:
            return {"mm/s 10–1000 Hz", Tr("mm/s RMS") + Tr(", sensor")};
        case kCtlAlarmState:
            return {Tr("Danger") + ": X Y Z", Tr("Alert") + ": X Y Z"};
        case kCtlTrendStatus:
            return {Tr("Trend not saved")};
        default:
            return {};
    }
}

// What does not fit in one control; nothing for controls without text.
void CheckControl(int id, QWidget* control, int language, std::vector<Shortfall>& out) {
    const QFontMetrics metrics(control->font());
    auto check = [&](const QString& text, int available) {
        const int needed = metrics.horizontalAdvance(text);
        if (!text.isEmpty() && needed > available) {
            out.push_back({id, text, needed, available});
        }
    };
    auto checkHeight = [&](int available) {
        if (metrics.ascent() + metrics.descent() > available) {
            out.push_back({id, "(height)", metrics.ascent() + metrics.descent(), available});
        }
    };
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        // The label is drawn one pixel in; a line edit keeps two pixels of margin.
        const int available =
            combo->isEditable() ? combo->lineEdit()->contentsRect().width() - 4 : field.width() - 2;
        for (int i = 0; i < combo->count(); ++i) {
            QString text = combo->itemText(i);
            if (id == kCtlPort) {
                text = text.section(QLatin1Char(' '), 0, 0);  // the closed box shows the name
            }
            check(text, available);
        }
        checkHeight(field.height());
        return;
    }
    if (auto* cell = dynamic_cast<CZoneCell*>(control)) {
        if (cell->NeededWidth() > cell->width()) {
            out.push_back({id, "X 888.88 D", cell->NeededWidth(), cell->width()});
        }
        checkHeight(cell->height());
        return;
    }
    if (auto* tab = dynamic_cast<CTabButton*>(control)) {
        // A tab writes in a face of its own height, bold when chosen.
        const QFontMetrics tabMetrics(TabFont(tab->size(), language == 0, true));
        if (tabMetrics.horizontalAdvance(tab->text()) > tab->width() - 4) {
            out.push_back(
                {id, tab->text(), tabMetrics.horizontalAdvance(tab->text()), tab->width() - 4});
        }
        if (tabMetrics.ascent() + tabMetrics.descent() > tab->height()) {
            out.push_back(
                {id, "(height)", tabMetrics.ascent() + tabMetrics.descent(), tab->height()});
        }
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control);
        button != nullptr && !dynamic_cast<CBmpButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(qobject_cast<QRadioButton*>(button)
                                                                   ? QStyle::SE_RadioButtonContents
                                                                   : QStyle::SE_PushButtonContents,
                                                               &option, button);
        const QStringList texts = RunTimeTexts(id) << button->text();
        for (const QString& text : texts) {
            check(text, contents.width());
        }
        checkHeight(contents.height());
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QStringList texts = RunTimeTexts(id) << label->text();
        for (const QString& text : texts) {
            check(text, label->contentsRect().width());
        }
        if (!label->text().isEmpty()) {
            checkHeight(label->contentsRect().height());
        }
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The path box shows the end of the path: the file name reads in full.
        const QMargins margins = edit->textMargins();
        check(QFileInfo(edit->text()).fileName(),
              edit->contentsRect().width() - 4 - margins.left() - margins.right());
        checkHeight(edit->contentsRect().height());
        return;
    }
    if (auto* tabs = dynamic_cast<CBmpButton*>(control)) {
        for (const char* caption : {"Time domain", "Frequency domain"}) {
            check(Tr(caption), tabs->width() / 2 - 4);
        }
        checkHeight(tabs->height());
        return;
    }
    if (auto* list = dynamic_cast<CMyListCtrl*>(control)) {
        // Every label of the language's tables, in g and in m/s2, and the longest values.
        ValueListModel model;
        QStringList labels;
        for (bool unitIsG : {true, false, true}) {
            for (int modelIndex = 0; modelIndex < 4; ++modelIndex) {
                for (const std::string& text : model.RowLabels(language, modelIndex)) {
                    labels << QString::fromStdString(text);
                }
            }
            model.ApplyUnit(unitIsG);
        }
        const QFontMetrics cellMetrics(list->font());
        auto checkCell = [&](const QString& text, int column) {
            const int needed = cellMetrics.horizontalAdvance(text);
            const int available = list->columnWidth(column) - 6;
            if (needed > available) {
                out.push_back({id, text, needed, available});
            }
        };
        for (const QString& label : labels) {
            checkCell(label, 0);
        }
        for (int column = 1; column < 4; ++column) {
            for (const char* value : {"-0.250000", "123456.000", "-15.999512"}) {
                checkCell(value, column);
            }
        }
        if (cellMetrics.ascent() + cellMetrics.descent() > list->rowHeight()) {
            out.push_back({id, "(row height)", cellMetrics.height(), list->rowHeight()});
        }
        return;
    }
    if (auto* host = dynamic_cast<CToolbarDlg*>(control)) {
        for (QAction* action : host->toolBar()->actions()) {
            QWidget* button = host->toolBar()->widgetForAction(action);
            if (button == nullptr || !button->isVisible() ||
                !host->rect().contains(button->geometry())) {
                out.push_back({id, action->text(), 1, 0});
            }
        }
    }
}

std::vector<Shortfall> Shortfalls(CVelmoraDlg& dlg, int language) {
    std::vector<Shortfall> out;
    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    for (int i = 0; i < count; ++i) {
        QWidget* control = dlg.Control(controls[i].id);
        if (control != nullptr) {
            CheckControl(controls[i].id, control, language, out);
        }
    }
    return out;
}

// Pixels kept between a caption's text and any other control.
constexpr int kClearance = 3;

// Captions whose text comes closer than kClearance to another control, as "1095 / 1024".
QStringList CrowdedCaptions(CVelmoraDlg& dlg) {
    QStringList out;
    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    for (int i = 0; i < count; ++i) {
        auto* caption = qobject_cast<QLabel*>(dlg.Control(controls[i].id));
        if (caption == nullptr || caption->buddy() == nullptr || !caption->isVisible()) {
            continue;
        }
        const QRect contents = caption->contentsRect().translated(caption->pos());
        const int width = QFontMetrics(caption->font()).horizontalAdvance(caption->text());
        const int left = (caption->alignment() & Qt::AlignRight) != 0
                             ? contents.left() + contents.width() - width
                             : contents.left();
        const QRect text(left - kClearance, caption->y(), width + 2 * kClearance,
                         caption->height());
        for (int j = 0; j < count; ++j) {
            QWidget* other = dlg.Control(controls[j].id);
            if (other != nullptr && other != caption && other->isVisible() &&
                text.intersects(other->geometry())) {
                out << QString("%1 / %2").arg(controls[i].id).arg(controls[j].id);
            }
        }
    }
    return out;
}

// Boxes whose text is not in the window's face (an editable list's field included).
QStringList BoxesInAnotherFace(CVelmoraDlg& dlg) {
    QStringList out;
    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    for (int i = 0; i < count; ++i) {
        QWidget* box = dlg.Control(controls[i].id);
        if (auto* combo = qobject_cast<QComboBox*>(box); combo != nullptr && combo->lineEdit()) {
            box = combo->lineEdit();
        } else if (qobject_cast<QComboBox*>(box) == nullptr &&
                   qobject_cast<QLineEdit*>(box) == nullptr) {
            continue;
        }
        if (box->font().families() != dlg.font().families() ||
            box->font().pointSizeF() != dlg.font().pointSizeF()) {
            out << QString("%1 (%2)").arg(controls[i].id).arg(box->font().toString());
        }
    }
    return out;
}

class TextFitTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(TextFitTest, EveryTextReadsInFullAtStartUpSize) {
    const int language = GetParam();
    const LanguageScope texts(language);
    ASSERT_TRUE(texts.ok());
    // A port entry with a device path, the model with the longest code, a Modbus protocol
    // (its parity controls shown).
    const std::string device = LinkPath("a-device-with-a-long-name");
    QFile(QString::fromStdString(device)).open(QIODevice::WriteOnly);
    WriteConfig("[Config]\nMODEL=VT5300\nPROTOCOL=1\n[Ports]\nCOM12=" + device + "\n");
    const SkinScope skin(Root() + "/config");
    ASSERT_TRUE(skin.ok());
    CVelmoraDlg& dlg = OpenWindow(language);
    Pump(50);
    const std::vector<Shortfall> shortfalls = Shortfalls(dlg, language);
    for (const Shortfall& s : shortfalls) {
        ADD_FAILURE() << "control " << s.id << " \"" << s.text.toStdString() << "\" needs "
                      << s.needed << " px, has " << s.available;
    }
    EXPECT_TRUE(CrowdedCaptions(dlg).isEmpty())
        << "caption text touching: " << CrowdedCaptions(dlg).join(", ").toStdString();
    EXPECT_TRUE(BoxesInAnotherFace(dlg).isEmpty())
        << "boxes in another face: " << BoxesInAnotherFace(dlg).join(", ").toStdString();
    CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values(1, 0), [](const auto& info) {
    return std::string(info.param == 0 ? "Chinese" : "English");
});

}  // namespace
}  // namespace velmora::test
