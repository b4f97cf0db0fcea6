// The window as a whole: its sizes, the proportional re-layout of the controls, the
// background, the help tips and the link area.
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include "app/bitmap_ids.h"
#include "app/control_ids.h"
#include "app/settings_keys.h"
#include "app/string_table.h"
#include "app/velmora_dlg.h"
#include "app/window_views.h"

namespace velmora {
namespace {

// Help tips wider than this wrap.
constexpr int kTipWidth = 159;

// The controls whose height never changes: the push buttons other than the view switch
// and the recording path field.
bool KeepsTemplateHeight(int id) {
    switch (id) {
        case kCtlOpen:
        case kCtlSave:
        case kCtlStartStop:
        case kCtlSetBaud:
        case kCtlSetOutputRate:
        case kCtlSetAddress:
        case kCtlBrowse:
        case kCtlSetParity:
        case kCtlConnect:
        case kCtlRecordPath:
            return true;
        default:
            return false;
    }
}

// v rounded to the nearest pixel, halves up, as the layout has always rounded.
int Nearest(double v) {
    return static_cast<int>(v + 0.5);
}

// Inside and not on the border: left < x < right, top < y < bottom (right and bottom
// exclusive, as a window rectangle counts them).
bool StrictlyInside(const QRect& r, const QPoint& p) {
    return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() &&
           p.y() < r.top() + r.height();
}

// A tip broken into lines no wider than `width` (between words, or between characters
// in text without blanks).
QString WrapToWidth(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Step 4, and every control's rectangle as the template places it.
void CVelmoraDlg::CaptureSizes() {
    windowSize_ = frameGeometry().size();
    clientSize_ = size();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenSize_ = screen->size();
    }
    startRects_.clear();
    for (const auto& [id, control] : controls_) {
        // A drop-down keeps the height of its box, as list boxes do on every desktop.
        const bool keepsHeight = KeepsTemplateHeight(id) || qobject_cast<QComboBox*>(control);
        startRects_.push_back({control, control->geometry(), keepsHeight});
    }
}

// Not smaller than at start-up, not larger than the screen (nor smaller than start-up on a
// screen too small for it).
void CVelmoraDlg::ApplySizeLimits() {
    setMinimumSize(clientSize_);
    const QSize frame = windowSize_ - clientSize_;
    setMaximumSize((screenSize_ - frame).expandedTo(clientSize_));
}

void CVelmoraDlg::MoveToOrigin() {
    move(0, 0);
    resize(clientSize_);
}

// Step 13 and every layout: the view switch's pictures in the language.
void CVelmoraDlg::SetUpBitmapButtons() {
    if (ViewSwitchView* viewSwitch = ViewSwitch()) {
        viewSwitch->SetUpImages(languageIndex_);
    }
}

// The skin is the application's style sheet, loaded at start. It reaches single controls
// through their skin object names, which are set here and taken into account at once.
void CVelmoraDlg::ApplySkin() {
    static constexpr struct {
        int control;
        const char* object;
    } kSkinObjects[] = {{kCtlSave, "Button_Save"},   {kCtlTrafficBox, "Edit_Rec"},
                        {kCtlAddress, "Combo_Edit"}, {kCtlNewAddress, "Combo_Edit"},
                        {kCtlChinese, "Radio_Get"},  {kCtlEnglish, "Radio_Get"}};
    for (const auto& skin : kSkinObjects) {
        if (QWidget* control = Control(skin.control)) {
            control->setProperty("skinObject", QString::fromLatin1(skin.object));
            control->style()->unpolish(control);
            control->style()->polish(control);
        }
    }
}

void CVelmoraDlg::RegisterTooltips() {
    static constexpr struct {
        int control;
        int text;
    } kTips[] = {{kCtlHelpSerial, kStrTipSerial},   {kCtlHelpSystem, kStrTipSystem},
                 {kCtlHelpDevice, kStrTipDevice},   {kCtlHelpSave, kStrTipSave},
                 {kCtlHelpChart, kStrTipChart},     {kCtlHelpValues, kStrTipValues},
                 {kCtlHelpTraffic, kStrTipTraffic}, {kCtlHelpCondition, kStrTipCondition}};
    for (const auto& tip : kTips) {
        if (QWidget* control = Control(tip.control)) {
            control->setToolTip(LoadString(tip.text));
            control->setAccessibleDescription(LoadString(tip.text));
        }
    }
}

// A help mark's tip, wrapped to the tip width.
bool CVelmoraDlg::ShowHelpTip(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    auto* control = qobject_cast<QWidget*>(watched);
    if (control == nullptr || control->parentWidget() != this || control->toolTip().isEmpty()) {
        return false;
    }
    const int id = control->objectName().mid(3).toInt();
    if ((id < kCtlHelpSerial || id > kCtlHelpChart) && id != kCtlHelpCondition) {
        return false;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(),
                       WrapToWidth(control->toolTip(), QToolTip::font(), kTipWidth), control);
    return true;
}

void CVelmoraDlg::CaptureLogoRect() {
    if (QWidget* logo = Control(kCtlLogo)) {
        logoRect_ = logo->geometry();
    }
}

// Every control scaled with the client area. Each layout starts from the template's
// rectangles, so no rounding error is carried from one resize to the next.
void CVelmoraDlg::LayoutControls() {
    if (!initDone_ || isMinimized() || clientSize_.isEmpty()) {
        return;
    }
    const float sx = static_cast<float>(width()) / static_cast<float>(clientSize_.width());
    const float sy = static_cast<float>(height()) / static_cast<float>(clientSize_.height());
    for (const StartRect& start : startRects_) {
        const QRect& r = start.rect;
        const int left = Nearest(r.left() * static_cast<double>(sx));
        const int top = Nearest(r.top() * static_cast<double>(sy));
        const int right = Nearest((r.left() + r.width()) * static_cast<double>(sx));
        const int bottom = start.keepsHeight
                               ? top + r.height()
                               : Nearest((r.top() + r.height()) * static_cast<double>(sy));
        start.control->setGeometry(left, top, right - left, bottom - top);
    }
    SetUpBitmapButtons();
    CaptureLogoRect();
    if (ToolbarView* toolbar = Toolbar()) {
        toolbar->FitButtons();
    }
    if (ValueListView* list = ValueList()) {
        list->FitColumns();
    }
    update();
}

void CVelmoraDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Restored from the task bar: laid out again for the size it had before.
void CVelmoraDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        LayoutControls();
    }
}

// The picture covers the whole client area, so nothing is erased first.
void CVelmoraDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isMinimized()) {
        painter.fillRect(rect(), palette().window());
        const QPixmap icon = windowIcon().pixmap(32);
        painter.drawPixmap((width() - icon.width() + 1) / 2, (height() - icon.height() + 1) / 2,
                           icon);
        return;
    }
    if (BackgroundView* background = Background()) {
        background->Paint(painter, backgroundBitmapId_, size());
    } else {
        painter.fillRect(rect(), palette().window());
    }
}

// The hand says the mark can be clicked: only when it opens something.
void CVelmoraDlg::mouseMoveEvent(QMouseEvent* event) {
    if (StrictlyInside(logoRect_, event->position().toPoint()) && !LinkAddress().isEmpty()) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    QDialog::mouseMoveEvent(event);
}

void CVelmoraDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        StrictlyInside(logoRect_, event->position().toPoint())) {
        OpenLink();
    }
    QDialog::mouseReleaseEvent(event);
}

// The address in setting LINK comes from a file anyone may edit: only a web address is
// handed to the desktop, never a local file or another program's scheme. Empty when
// there is none.
QUrl CVelmoraDlg::LinkAddress() const {
    const QUrl url(ReadTextSetting(settings_, kLinkSetting).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    return url;
}

void CVelmoraDlg::OpenLink() {
    const QUrl url = LinkAddress();
    if (url.isEmpty()) {
        return;
    }
    if (options_.openUrl) {
        options_.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

BackgroundView* CVelmoraDlg::Background() const {
    return dynamic_cast<BackgroundView*>(findChild<QObject*>(QStringLiteral("backgroundArt")));
}

}  // namespace velmora
