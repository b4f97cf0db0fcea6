/*
 * Turns the window's template table into child widgets of a dialog. CreateTemplateControls sets
 * the dialog's font, measures the pixel scale from it, then sends each table entry through
 * CreateControl and ToPixels. Each widget gets the object name "ctl<id>", and NameControls finds
 * the widgets again by that name, so it has to run after the loop. The order of the table matters
 * too, because the current button group is carried from one entry to the next.
 */
#include "template_controls.h"

#include <qcustomplot.h>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>

#include "app/control_ids.h"
#include "app/string_table.h"
#include "ui/alarm_button.h"
#include "ui/bmp_button.h"
#include "ui/chart_ctrl.h"
#include "ui/compact_style.h"
#include "ui/my_list_ctrl.h"
#include "ui/port_list.h"
#include "ui/tab_button.h"
#include "ui/template_table.h"
#include "ui/toolbar_dlg.h"
#include "ui/traffic_view.h"
#include "ui/window_art.h"
#include "ui/zone_cell.h"
#include "velmora_version.h"

namespace velmora {
namespace {

// The visible height of a drop-down; the template's height is that of its open list.
constexpr int kComboHeight = 12;
constexpr int kChinesePointSize = 10;

// Makes the widget for one template entry but leaves its name, style and place to the caller.
// `group` is read and written: it holds the button group begun last, so later entries can join it.
// A kind that no case handles gives nullptr, which the caller skips.
QWidget* CreateControl(const TemplateControl& control, QWidget* parent, QButtonGroup*& group,
                       int languageIndex) {
    const QString text = control.text != nullptr
                             ? QCoreApplication::translate(kTextContext, control.text)
                             : QString();
    switch (control.kind) {
        case ControlKind::Chart:
            return new CChartCtrl(parent);
        case ControlKind::Label:
        case ControlKind::LabelRight:
        case ControlKind::LabelCentre:
        case ControlKind::HelpMark: {
            auto* label = new QLabel(text, parent);
            // Setting a horizontal flag alone also drops QLabel's default vertical centring, so
            // the text starts at the top of its box. Plain labels and help marks both take the
            // left-aligned branch.
            label->setAlignment(control.kind == ControlKind::LabelRight    ? Qt::AlignRight
                                : control.kind == ControlKind::LabelCentre ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft);
            return label;
        }
        case ControlKind::DropList:
            return new QComboBox(parent);
        case ControlKind::PortList:
            return new CPortList(parent);
        case ControlKind::EditCombo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // Text typed by the user and confirmed with Enter stays in the edit field and is not
            // added to the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The desktop gives editable lists a face of their own, which would win over the
            // window's: these boxes take the window's face, as every other box has it.
            combo->setFont(parent->font());
            combo->lineEdit()->setFont(parent->font());
            return combo;
        }
        case ControlKind::PushButton:
            return new QPushButton(text, parent);
        case ControlKind::ViewSwitch:
            return new CBmpButton(parent);
        case ControlKind::ListView:
            return new CMyListCtrl(parent);
        case ControlKind::ToolbarHost:
            return new CToolbarDlg(parent);
        case ControlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setRange(0, 100);  // a track bar's default range
            slider->setTickPosition(QSlider::NoTicks);
            return slider;
        }
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(text, parent);
            // All radio buttons share the dialog as parent, so without explicit groups Qt would
            // treat them as a single exclusive set. The null test covers a first radio button that
            // lacks `groupStart`.
            if (control.groupStart || group == nullptr) {
                group = new QButtonGroup(parent);
            }
            group->addButton(radio);
            return radio;
        }
        case ControlKind::Edit:
            return new QLineEdit(parent);
        case ControlKind::MultiEdit: {
            auto* view = new TrafficView(parent);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return view;
        }
        case ControlKind::Tab: {
            // Index 0 is Chinese; the tab takes this as a flag for drawing its text.
            auto* tab = new CTabButton(text, languageIndex == 0, parent);
            // The spans form a group that chooses one of them; the trend tab stands alone.
            if (control.id >= kCtlSpanHour && control.id <= kCtlSpanAll) {
                // The spans use the same `group` variable as the radio buttons. A first span
                // without `groupStart` would therefore join the radio group before it, and
                // choosing a span would clear the radio choice.
                if (control.groupStart || group == nullptr) {
                    group = new QButtonGroup(parent);
                }
                group->addButton(tab);
            }
            return tab;
        }
        case ControlKind::ZoneCell:
            return new CZoneCell(parent);
        case ControlKind::AlarmState:
            return new CAlarmButton(text, parent);
    }
    return nullptr;
}

// Lists, fields and the slider are named after their captions for assistive tools; the
// value list, the traffic box, the path field and the chart after their panels; a help
// mark after its panel, its tip telling the rest.
void NameControls(QWidget* dialog, int languageIndex) {
    // Gives nullptr when no control carries the id, so each use below tests the result first.
    auto control = [dialog](int id) {
        return dialog->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
    };
    static constexpr struct {
        int caption;
        int field;
    } kCaptions[] = {
        {kCtlComCaption, kCtlPort},
        {kCtlBaudCaption, kCtlBaud},
        {kCtlParityCaption, kCtlParity},
        {kCtlModelCaption, kCtlModel},
        {kCtlProtocolCaption, kCtlProtocol},
        {kCtlModeCaption, kCtlMode},
        {kCtlAddressCaption, kCtlAddress},
        {kCtlDeviceBaudCaption, kCtlDeviceBaud},
        {kCtlOutputRateCaption, kCtlOutputRate},
        {kCtlNewAddressCaption, kCtlNewAddress},
        {kCtlDeviceParityCaption, kCtlDeviceParity},
        {kCtlDrawLengthCaption, kCtlDrawLength},
    };
    for (const auto& pair : kCaptions) {
        auto* caption = qobject_cast<QLabel*>(control(pair.caption));
        QWidget* field = control(pair.field);
        // A pair is skipped as a whole unless both widgets exist and the caption really is a
        // QLabel, since its text and its buddy link are both needed.
        if (caption == nullptr || field == nullptr) {
            continue;
        }
        // "Baud :" reads "Baud", "Draw length: -" reads "Draw length".
        QString name = caption->text();
        // The pattern is anchored at the end, so only the trailing run goes and spaces or hyphens
        // inside a name survive. The full-width colon is listed for the Chinese captions.
        name.remove(QRegularExpression(QStringLiteral("[\\s:：-]+$")));
        field->setAccessibleName(name);
        caption->setBuddy(field);  // on Linux a list is named by its "labelled by" relation
    }
    static constexpr struct {
        int helpMark;
        int field;
    } kPanelFields[] = {{kCtlHelpValues, kCtlValueList},
                        {kCtlHelpTraffic, kCtlTrafficBox},
                        {kCtlHelpSave, kCtlRecordPath},
                        {kCtlHelpChart, kCtlChart}};
    for (const auto& pair : kPanelFields) {
        if (QWidget* field = control(pair.field)) {
            field->setAccessibleName(PanelCaption(pair.helpMark, languageIndex));
        }
    }
    // Walks the ids as a number range, so the help marks must stay numbered between these two
    // ends; an id without a widget is passed over.
    for (int id = kCtlHelpSerial; id <= kCtlHelpChart; ++id) {
        if (QWidget* help = control(id)) {
            help->setAccessibleName(PanelCaption(id, languageIndex));
        }
    }
    if (QWidget* help = control(kCtlHelpCondition)) {
        help->setAccessibleName(PanelCaption(kCtlHelpCondition, languageIndex));
    }
    if (QWidget* profile = control(kCtlProfile)) {
        profile->setAccessibleName(QCoreApplication::translate(kTextContext, "Severity profile"));
    }
    if (QWidget* alarms = control(kCtlAlarmState)) {
        alarms->setAccessibleName(QCoreApplication::translate(kTextContext, "Alarms"));
    }
}

// Drop-downs take kComboHeight in place of the table's height. With a vertical scale of 2.0, a
// list entry of height 100 becomes a box 24 pixels high, not 200.
QRect ToPixels(const DluRect& r, DluScale scale, ControlKind kind) {
    const int height = kind == ControlKind::DropList || kind == ControlKind::PortList ||
                               kind == ControlKind::EditCombo
                           ? kComboHeight
                           : r.h;
    return QRect(qRound(r.x * scale.x), qRound(r.y * scale.y), qRound(r.w * scale.x),
                 qRound(height * scale.y));
}

}  // namespace

// Any index other than 0 gets the English face. The families are tried in the order given, so the
// second Chinese face counts only where the first is missing.
QFont DialogFont(int languageIndex) {
    QFont font;
    if (languageIndex == 0) {
        // Where the named face is missing, the CJK face the set-up installs, not the first
        // substitute fontconfig finds (a Latin face with CJK glyphs borrowed).
        font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(kChinesePointSize);
    } else {
        font.setFamilies({QStringLiteral("Times New Roman")});
        font.setPointSize(10);
    }
    return font;
}

// Measures with the widget's present font, so the font must be set beforehand. If the 52 letters
// span 364 pixels and the font is 16 high, the average width is 7 and the scale is 1.75 by 2.0.
// The result stays fractional, and rounding is left to the final pixel values.
DluScale DluScaleOf(const QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    static const QString kAlphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double averageWidth = metrics.horizontalAdvance(kAlphabet) / 52.0;
    return {averageWidth / 4.0, metrics.height() / 8.0};
}

void CreateTemplateControls(QWidget* dialog, int languageIndex) {
    // Comes first because DluScaleOf measures this font and CreateControl copies it into the
    // editable lists.
    dialog->setFont(DialogFont(languageIndex));
    dialog->setWindowTitle(
        QStringLiteral("%1 %2").arg(QLatin1String(kProductName), QLatin1String(VELMORA_VERSION)));
    // Replaces the whole set of flags. Qt hides a visible window when its flags change, so this
    // belongs before the dialog is shown.
    dialog->setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    const DluScale scale = DluScaleOf(dialog);
    // One style object serves all the controls. QWidget::setStyle does not take ownership, so the
    // dialog is made its parent and deletes it.
    auto* style = new CCompactStyle;
    style->setParent(dialog);
    new CBackgroundArt(dialog);

    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    QButtonGroup* group = nullptr;
    for (int i = 0; i < count; ++i) {
        const TemplateControl& control = controls[i];
        QWidget* widget = CreateControl(control, dialog, group, languageIndex);
        if (widget == nullptr) {
            continue;
        }
        // NameControls looks the widgets up by this exact pattern; changing it here alone would
        // leave them without accessible names.
        widget->setObjectName(QStringLiteral("ctl%1").arg(control.id));
        widget->setStyle(style);
        widget->setGeometry(ToPixels(GeometryOf(control, languageIndex), scale, control.kind));
        // An explicit hide lasts when the dialog is shown later, while the other children appear
        // along with it.
        widget->setVisible(!control.hidden);
    }
    NameControls(dialog, languageIndex);
    // Uses the same scale as the controls, so the window and its contents stay in proportion: at
    // 1.75 by 2.0 the template's 678 by 330 units become 1187 by 660 pixels.
    dialog->resize(qRound(kTemplateWidth * scale.x), qRound(kTemplateHeight * scale.y));
}

}  // namespace velmora
