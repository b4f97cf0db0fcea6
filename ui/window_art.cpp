/*
 * Draws a window's background and its tab pictures in code, into images of the size asked for.
 * RenderBitmap() picks the picture by bitmap id; Background() layers banner, panels, sensor and
 * link area, with positions that TemplateSpace scales from dialog units to pixels. CBackgroundArt
 * keeps the last background as a pixmap, while PaintBackground() draws it anew at each call. The
 * drawing helpers share one painter without saving or restoring it, so a helper has to set the
 * pen, brush and font it draws with. RenderTab() and TabFont() serve single tabs in the look of
 * the view switch.
 */
#include "window_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/bitmap_ids.h"
#include "app/control_ids.h"
#include "app/velmora_app.h"
#include "ui/template_table.h"

namespace velmora {
namespace {

// The icon's palette.
const QColor kDeepBlue(0x16, 0x32, 0x4F);
const QColor kMist(0xE8, 0xF1, 0xF8);
const QColor kTeal(0x3D, 0xD6, 0xC6);
const QColor kAmber(0xFF, 0xB3, 0x47);
// Shades of it for the window.
const QColor kGround(0xDC, 0xE6, 0xEF);
const QColor kPanelLine(0xBF, 0xCE, 0xDC);
const QColor kRule(0xE4, 0xEB, 0xF2);
const QColor kMuted(0x4E, 0x63, 0x78);
const QColor kOtherTab(0xD3, 0xDE, 0xE8);
const QColor kHoverGrey(200, 200, 200);

// Where a panel's caption goes on the line of its help mark.
enum class Caption {
    Left,         // at the panel's left
    LeftAndRule,  // at the left, a rule under the line (the panels of the settings)
    BeforeMark,   // right before the help mark (the view switch takes the chart's left)
};

// A panel of the background in dialog units, with its caption and its help mark.
struct Panel {
    double x0, y0, x1, y1;
    int helpMark;  // 0: none
    const char* english;
    const char* chinese;
    Caption caption;
};

// An entry gives two corners, not a size, then the id of the help mark that sets the caption's
// vertical place. The boxes do not overlap. The entry without a mark has null captions, which
// DrawPanel() and PanelCaption() never reach.
constexpr Panel kPanels[] = {
    {18, 36.5, 230, 80.5, kCtlHelpSerial, "Serial port", "串口设置", Caption::LeftAndRule},
    {232, 36.5, 414.5, 80.5, kCtlHelpDevice, "Device setting", "设备设置", Caption::LeftAndRule},
    {416, 36.5, 560, 80.5, kCtlHelpSystem, "System setting", "系统设置", Caption::LeftAndRule},
    {562, 36.5, 670, 80.5, kCtlHelpSave, "Save options", "保存选项", Caption::LeftAndRule},
    {18, 83, 527, 259.5, kCtlHelpChart, "Real-time curve", "实时曲线", Caption::BeforeMark},
    // The device information strip under the chart.
    {18, 262, 527, 292, 0, nullptr, nullptr, Caption::Left},
    {528, 83, 670, 162.5, kCtlHelpValues, "Real-time data", "实时数据", Caption::Left},
    {528, 164, 670, 216.5, kCtlHelpCondition, "Condition", "机器状态", Caption::Left},
    {528, 218, 670, 292, kCtlHelpTraffic, "Raw data", "原始数据", Caption::Left},
};

// Where the pictogram of the three-axis sensor sits, left in the serial-port panel.
constexpr double kSensorX = 58;
constexpr double kSensorY = 69;

// The template's 678 x 330 dialog units mapped onto a client area. Places follow the
// window's width and height; sizes (text, marks, corners) follow the smaller of the two
// factors, so nothing is drawn squeezed.
class TemplateSpace {
  public:
    // The casts keep the division in floating point. With the 678 x 330 template, a 1356 x 495
    // client area gives factors 2 and 1.5 and a unit of 1.5: x = 10 lands at pixel 20, while U(10)
    // is 15.
    explicit TemplateSpace(const QSize& size)
        : fx_(size.width() / double(kTemplateWidth)),
          fy_(size.height() / double(kTemplateHeight)),
          unit_(std::min(fx_, fy_)) {}

    QRectF Rect(double x0, double y0, double x1, double y1) const {
        return QRectF(QPointF(x0 * fx_, y0 * fy_), QPointF(x1 * fx_, y1 * fy_));
    }
    QRectF Rect(const DluRect& r) const { return Rect(r.x, r.y, r.x + r.w, r.y + r.h); }
    QPointF Point(double x, double y) const { return {x * fx_, y * fy_}; }
    double U(double units) const { return units * unit_; }

  private:
    double fx_, fy_, unit_;
};

// Both font families are named in either language, so characters the first lacks can come from the
// second; the language decides which leads.
QFont ArtFont(bool chinese, double pixels, bool bold = false) {
    QFont font;
    font.setFamilies(chinese ? QStringList{QStringLiteral("WenQuanYi Micro Hei"),
                                           QStringLiteral("Liberation Sans")}
                             : QStringList{QStringLiteral("Liberation Sans"),
                                           QStringLiteral("WenQuanYi Micro Hei")});
    // Qt refuses a pixel size of 0 or less, which a tiny window would round to.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

// Looks a control up by id in the dialog template; callers must handle nullptr for an id that is
// not there.
const TemplateControl* FindControl(int id) {
    int count = 0;
    const TemplateControl* controls = TemplateControls(count);
    const auto* end = controls + count;
    const auto* found =
        std::find_if(controls, end, [id](const TemplateControl& c) { return c.id == id; });
    return found != end ? found : nullptr;
}

// The program's mark, as its icon shows it.
void DrawMark(QPainter& painter, const QRectF& square) {
    // Made at the first call, not at program start, as pixmaps need the application object; later
    // calls reuse it.
    static const QIcon icon = ApplicationIcon();
    const int side = qRound(square.width());
    painter.drawPixmap(square.topLeft(), icon.pixmap(QSize(side, side)));
}

// The icon's wave, stretched over a rectangle.
QPainterPath Wave(const QRectF& r) {
    // Peaks of the icon's wave packet, relative to its amplitude.
    static constexpr double kPeaks[] = {0.35, -0.75, 1.0, -1.0, 0.75, -0.35};
    QPainterPath path(QPointF(r.left(), r.center().y()));
    const double step = r.width() / std::size(kPeaks);
    for (size_t i = 0; i < std::size(kPeaks); ++i) {
        const double x0 = r.left() + i * step;
        const double peak = r.center().y() - kPeaks[i] * r.height() / 2;
        // Both control points sit at the peak's height, so the curve itself reaches three quarters
        // of it: in a rectangle 40 high, the peak 1.0 has its control points 20 above the centre
        // line and tops out at 15. A positive peak points up, as y grows downward. Starting and
        // ending on the centre line joins the six arcs into one line.
        path.cubicTo(QPointF(x0 + step * 0.36, peak), QPointF(x0 + step * 0.64, peak),
                     QPointF(x0 + step, r.center().y()));
    }
    return path;
}

void DrawBanner(QPainter& painter, const TemplateSpace& space, bool chinese) {
    const QRectF banner = space.Rect(0, 0, kTemplateWidth, 35);
    QLinearGradient ground(banner.topLeft(), banner.bottomLeft());
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(1, kMist);
    painter.fillRect(banner, ground);
    painter.setPen(QPen(kTeal, space.U(1.2)));
    painter.drawLine(banner.bottomLeft(), banner.bottomRight());

    // A faint wave through the middle of the banner, the live data of the icon.
    painter.setPen(QPen(QColor(kTeal.red(), kTeal.green(), kTeal.blue(), 70), space.U(1.6),
                        Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Wave(space.Rect(250, 6, 540, 29)));

    const double side = space.U(25);
    // The mark starts at x = 18, the left edge of the panels; from there on the title and the line
    // under it are placed by U() alone, so the block keeps its shape when the window is stretched.
    const QRectF mark(space.Point(18, 0).x(), banner.center().y() - side / 2, side, side);
    DrawMark(painter, mark);

    const double left = mark.right() + space.U(7);
    painter.setPen(kDeepBlue);
    painter.setFont(ArtFont(false, space.U(14), true));
    const QRectF title(left, mark.top() - space.U(1.5), space.U(200), space.U(17));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
    painter.setPen(kMuted);
    painter.setFont(ArtFont(chinese, space.U(6.2)));
    painter.drawText(QRectF(left, title.bottom(), space.U(240), space.U(9)),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     chinese ? QStringLiteral("三轴振动传感器调试工具")
                             : QStringLiteral("Three-axis vibration sensor workbench"));
}

void DrawHelpMark(QPainter& painter, const QRectF& area) {
    // The circle takes 86% of the shorter side: an area of 20 x 16 gives a diameter of 13.8 and a
    // question mark set at 11 pixels.
    const double d = std::min(area.width(), area.height()) * 0.86;
    const QRectF circle(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDeepBlue);
    painter.drawEllipse(circle);
    painter.setPen(kMist);
    painter.setFont(ArtFont(false, d * 0.78, true));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}

void DrawPanel(QPainter& painter, const Panel& panel, const TemplateSpace& space, bool chinese) {
    const QRectF box = space.Rect(panel.x0, panel.y0, panel.x1, panel.y1);
    painter.setPen(QPen(kPanelLine, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), space.U(2.5), space.U(2.5));
    if (panel.helpMark == 0) {
        return;
    }
    const TemplateControl* help = FindControl(panel.helpMark);
    if (help == nullptr) {
        return;
    }
    // The English rectangle serves both languages; the caption is lined up on its centre.
    const QRectF mark = space.Rect(help->en);
    DrawHelpMark(painter, mark);

    const QString caption = QString::fromUtf8(chinese ? panel.chinese : panel.english);
    const QFont font = ArtFont(chinese, space.U(6.6), true);
    const double width = QFontMetricsF(font).horizontalAdvance(caption);
    const double height = space.U(9);
    const bool beforeMark = panel.caption == Caption::BeforeMark;
    const double bar = space.U(1.3);
    // The caption line is a bar, a gap of 3 units and the text. Before the mark it ends 4 units
    // short of it: at a unit of 1, a mark at 500 and a text 80 wide give left = 411.7 and a right
    // end of 496.
    const double left =
        beforeMark ? mark.left() - space.U(4) - width - bar - space.U(3) : box.left() + space.U(4);
    const QRectF line(left, mark.center().y() - height / 2, bar + space.U(3) + width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTeal);
    painter.drawRoundedRect(QRectF(line.left(), line.top() + space.U(1), bar, height - space.U(2)),
                            bar / 2, bar / 2);
    painter.setPen(kDeepBlue);
    painter.setFont(font);
    painter.drawText(line.adjusted(bar + space.U(3), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    if (panel.caption == Caption::LeftAndRule) {
        const double y = mark.bottom() + space.U(1.5);
        painter.setPen(QPen(kRule, 1));
        painter.drawLine(QPointF(box.left() + space.U(4), y), QPointF(box.right() - space.U(4), y));
    }
}

// A small sensor: a cube with its three measuring axes in the chart's colours.
void DrawSensor(QPainter& painter, const TemplateSpace& space) {
    const QPointF c = space.Point(kSensorX, kSensorY);  // the cube's near top corner
    const double s = space.U(7);
    // Screen directions of the cube's edges: 0.87 and 0.5 are close to the cosine and sine of 30
    // degrees, which gives an isometric view. The three faces are built from them and share corner
    // c.
    const QPointF toRight(s * 0.87, -s * 0.5), toLeft(-s * 0.87, -s * 0.5), down(0, s);
    const QPolygonF topFace{c, c + toRight, c + toRight + toLeft, c + toLeft};
    const QPolygonF leftFace{c, c + toLeft, c + toLeft + down, c + down};
    const QPolygonF rightFace{c, c + toRight, c + toRight + down, c + down};
    painter.setPen(QPen(kDeepBlue, space.U(0.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kMist);
    painter.drawPolygon(topFace);
    painter.setBrush(QColor(0xC4, 0xD5, 0xE4));
    painter.drawPolygon(leftFace);
    painter.setBrush(QColor(0xA5, 0xBD, 0xD3));
    painter.drawPolygon(rightFace);

    // The axes point away from the cube: X to the front right, Y to the front left, Z up.
    struct Axis {
        QPointF direction;
        QColor colour;
        const char* name;
    };
    const Axis axes[] = {{QPointF(0.87, 0.5), QColor(255, 0, 0), "X"},
                         {QPointF(-0.87, 0.5), QColor(0, 139, 0), "Y"},
                         {QPointF(0, -1), QColor(0, 0, 0), "Z"}};
    // The middle of the top face: half of toRight plus toLeft.
    const QPointF origin = c + QPointF(0, -s * 0.5);
    for (const Axis& axis : axes) {
        // From 1.0 to 1.7 edge lengths out, so the lines begin at the cube's outline or beyond it
        // and leave the faces free.
        const QPointF from = origin + axis.direction * s * 1.0;
        const QPointF to = origin + axis.direction * s * 1.7;
        painter.setPen(QPen(axis.colour, space.U(0.7), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
        // The direction turned by a right angle; it spreads the arrowhead's base 0.6 of a head
        // length to both sides of the line's end.
        const QPointF side(-axis.direction.y(), axis.direction.x());
        const double head = space.U(1.4);
        painter.setBrush(axis.colour);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(
            QPolygonF{to + axis.direction * head, to + side * head * 0.6, to - side * head * 0.6});
        painter.setPen(axis.colour);
        painter.setFont(ArtFont(false, space.U(4.6), true));
        const QPointF label = to + axis.direction * space.U(3);
        painter.drawText(
            QRectF(label.x() - space.U(3), label.y() - space.U(3), space.U(6), space.U(6)),
            Qt::AlignCenter, QString::fromLatin1(axis.name));
    }
    painter.setBrush(kAmber);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(origin, space.U(0.9), space.U(0.9));
}

// The link area: the mark and the program's name, centred.
void DrawLinkArea(QPainter& painter, const TemplateSpace& space) {
    const TemplateControl* logo = FindControl(kCtlLogo);
    if (logo == nullptr) {
        return;
    }
    const QRectF area = space.Rect(logo->en);
    const QFont font = ArtFont(false, space.U(6), true);
    const QString name = QStringLiteral("Velmora");
    const double side = std::min(area.height(), space.U(10));
    const double gap = space.U(2.5);
    // Mark, gap and name are measured together and centred as one block, so the font must be the
    // one the name is drawn with.
    const double width = side + gap + QFontMetricsF(font).horizontalAdvance(name);
    const QRectF mark(area.center().x() - width / 2, area.center().y() - side / 2, side, side);
    DrawMark(painter, mark);
    painter.setPen(kMuted);
    painter.setFont(font);
    painter.drawText(QRectF(mark.right() + gap, area.top(), width, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
}

QImage Background(const QSize& size, bool chinese) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn; the gaps
    // between the panels keep this colour.
    image.fill(kGround);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TemplateSpace space(size);
    DrawBanner(painter, space, chinese);
    for (const Panel& panel : kPanels) {
        DrawPanel(painter, panel, space, chinese);
    }
    // After the panels, as the white serial-port box would cover the sensor.
    DrawSensor(painter, space);
    DrawLinkArea(painter, space);
    return image;
}

// One tab of a tab row: the chosen one dark with light bold text and a teal edge below.
void DrawTab(QPainter& painter, const QRect& rect, const QRect& face, const QString& text,
             bool chosen, const QFont& font, double edge) {
    // The colour fills face, which may be narrower than rect, while the text is centred in rect;
    // the difference shows as a white line between tabs.
    painter.fillRect(face, chosen ? kDeepBlue : kOtherTab);
    if (chosen) {
        // QRect::bottom() is the last row inside, hence the 1: a face of height 30 from 0 with an
        // edge of 4.2 gets its strip from 25.8 to 30.
        painter.fillRect(QRectF(face.left(), face.bottom() + 1 - edge, face.width(), edge), kTeal);
    }
    QFont tabFont = font;
    tabFont.setBold(chosen);
    painter.setFont(tabFont);
    painter.setPen(chosen ? kMist : kDeepBlue);
    painter.drawText(rect.adjusted(0, 0, 0, -qRound(edge / 2)), Qt::AlignCenter, text);
}

double TabEdge(const QSize& size) {
    // 14% of the height, but at least 2 pixels: 30 gives 4.2, and 10 gives 2 rather than 1.4.
    return std::max(2.0, size.height() * 0.14);
}

// The view switch: two tabs, the chosen one dark with light text and a teal edge below;
// `chosen` -1 chooses neither (the trend view is shown).
QImage Tabs(const QSize& size, int chosen, bool chinese) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString texts[2] = {
        chinese ? QStringLiteral("时域") : QStringLiteral("Time domain"),
        chinese ? QStringLiteral("频域") : QStringLiteral("Frequency domain")};
    const QFont font = ArtFont(chinese, size.height() * 0.72);
    // The second tab takes the odd pixel: a width of 201 splits into 100 and 101. HoverMark()
    // splits the same way, so the halves match.
    const int half = size.width() / 2;
    for (int tab = 0; tab < 2; ++tab) {
        const QRect rect(tab * half, 0, tab == 0 ? half : size.width() - half, size.height());
        const QRect face = rect.adjusted(0, 0, tab == 0 ? -1 : 0, 0);
        DrawTab(painter, rect, face, texts[tab], tab == chosen, font, TabEdge(size));
    }
    return image;
}

// Greys one half, 0 for the left and another value for the right, and leaves the rest white.
QImage HoverMark(const QSize& size, int half) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int middle = size.width() / 2;
    painter.fillRect(half == 0 ? QRect(0, 0, middle, size.height())
                               : QRect(middle, 0, size.width() - middle, size.height()),
                     kHoverGrey);
    return image;
}

}  // namespace

QString PanelCaption(int helpMark, int languageIndex) {
    for (const Panel& panel : kPanels) {
        // 0 marks a panel without a caption, so a search for 0 finds nothing instead of the null
        // texts.
        if (panel.helpMark == helpMark && helpMark != 0) {
            return QString::fromUtf8(languageIndex == 0 ? panel.chinese : panel.english);
        }
    }
    return {};
}

QImage RenderBitmap(int id, const QSize& size) {
    // A QPainter cannot paint on an image without pixels. A null image is also the answer to an
    // unknown id.
    if (size.isEmpty()) {
        return {};
    }
    switch (id) {
        case kBmpBackgroundChinese:
        case kBmpBackgroundEnglish:
            return Background(size, id == kBmpBackgroundChinese);
        case kBmpTimeChinese:
        case kBmpTimeEnglish:
            return Tabs(size, 0, id == kBmpTimeChinese);
        case kBmpSpectrumChinese:
        case kBmpSpectrumEnglish:
            return Tabs(size, 1, id == kBmpSpectrumChinese);
        case kBmpNoTabChinese:
        case kBmpNoTabEnglish:
            return Tabs(size, -1, id == kBmpNoTabChinese);
        case kBmpHoverLeft:
            return HoverMark(size, 0);
        case kBmpHoverRight:
            return HoverMark(size, 1);
        default:
            return {};
    }
}

QImage RenderTab(const QSize& size, const QString& text, bool chosen, bool chinese) {
    if (size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect rect(QPoint(0, 0), size);
    // A line of white on its left parts it from the tab before it.
    DrawTab(painter, rect, rect.adjusted(1, 0, 0, 0), text, chosen,
            ArtFont(chinese, size.height() * 0.72), TabEdge(size));
    return image;
}

// Must follow what RenderTab() draws with, 0.72 of the height and bold when chosen, or widths
// measured with this font will not fit the drawn text.
QFont TabFont(const QSize& size, bool chinese, bool chosen) {
    QFont font = ArtFont(chinese, size.height() * 0.72);
    font.setBold(chosen);
    return font;
}

void PaintBackground(QPainter& painter, int id, const QSize& size) {
    painter.drawImage(0, 0, RenderBitmap(id, size));
}

CBackgroundArt::CBackgroundArt(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("backgroundArt"));
}

// Drawn again only when the window's size or language picture changes; every other paint
// copies what was drawn.
void CBackgroundArt::Paint(QPainter& painter, int bitmapId, const QSize& size) {
    // The id is compared too, as both languages' pictures can have the same size. An empty drawn_
    // is 0 x 0, so the first paint in a real size renders.
    if (drawn_.size() != size || drawnId_ != bitmapId) {
        drawn_ = QPixmap::fromImage(RenderBitmap(bitmapId, size));
        drawnId_ = bitmapId;
    }
    painter.drawPixmap(0, 0, drawn_);
}

}  // namespace velmora
