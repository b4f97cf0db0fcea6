/*
 * Draws the tool bar's icons from lines and shapes in code instead of loading pictures.
 * ToolbarIcon asks Render for each command at single and double size, and Render scales the
 * painter before DrawCommand picks the motif. The drawing helpers can therefore share one set of
 * coordinates, centred near (9, 8.5), whatever the size.
 */
#include "toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/chart_commands.h"

namespace velmora {
namespace {

const QColor kInk(40, 40, 40);
const QColor kAccent(30, 110, 200);

// Two parallel lines with a double arrow between them; vertical lines when `vertical`.
void DrawRulerPair(QPainter& p, bool vertical) {
    // Saved and restored so that the rotation, pens and brush set here do not reach later drawing.
    p.save();
    if (vertical) {
        // Draw the horizontal motif turned a quarter round the centre.
        p.translate(9, 8.5);
        // Qt applies the last transform to the points first: move the centre to the origin, turn,
        // move back. The line from (2, 4) to (16, 4) thus ends up running from (13.5, 1.5) to
        // (13.5, 15.5).
        p.rotate(90);
        p.translate(-9, -8.5);
    }
    p.setPen(QPen(QColor(160, 82, 45), 1.6));
    p.drawLine(QPointF(2, 4), QPointF(16, 4));
    p.drawLine(QPointF(2, 13), QPointF(16, 13));
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(9, 5.5), QPointF(9, 11.5));
    QPolygonF up{{9, 5.2}, {7, 7.8}, {11, 7.8}};
    QPolygonF down{{9, 11.8}, {7, 9.2}, {11, 9.2}};
    p.setBrush(kInk);
    p.drawPolygon(up);
    p.drawPolygon(down);
    p.restore();
}

// The two axes of a chart with a dotted line across, horizontal or vertical.
void DrawAxes(QPainter& p, bool verticalDots) {
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(QPointF(3, 2), QPointF(3, 14));
    p.drawLine(QPointF(3, 14), QPointF(16, 14));
    QPen dots(kAccent, 1.4, Qt::DotLine);
    p.setPen(dots);
    if (verticalDots) {
        p.drawLine(QPointF(10, 2), QPointF(10, 13));
    } else {
        p.drawLine(QPointF(4, 8), QPointF(16, 8));
    }
}

// Paints a white letter on a rounded plate of the given colour. The painter's state is left
// changed, which is harmless because Render uses a new painter for each picture.
void DrawLetter(QPainter& p, const QString& letter, const QColor& ground) {
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(1.5, 1, 15, 15), 3, 3);
    QFont font = p.font();
    // A size in pixels follows the painter's scale and not the screen's resolution: 12 here covers
    // 24 pixels in the double-size picture.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1, 15, 15), Qt::AlignCenter, letter);
}

void DrawScissors(QPainter& p) {
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(5, 12.5), 2.6, 2.6);
    p.drawEllipse(QPointF(13, 12.5), 2.6, 2.6);
    p.drawLine(QPointF(6.6, 10.4), QPointF(12.5, 1.5));
    p.drawLine(QPointF(11.4, 10.4), QPointF(5.5, 1.5));
}

void DrawPointer(QPainter& p) {
    QPolygonF arrow{{5, 1.5}, {5, 14}, {8, 11}, {10.5, 16}, {12.5, 15}, {10, 10}, {14, 10}};
    p.setPen(QPen(kInk, 1.1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

// A command without a case draws nothing, and its icon stays fully transparent.
void DrawCommand(QPainter& p, int command) {
    switch (command) {
        case kCmdStartDrawing: {
            QPolygonF play{{5, 2.5}, {15, 8.5}, {5, 14.5}};
            p.setPen(QPen(QColor(0, 110, 40), 1));
            p.setBrush(QColor(40, 160, 70));
            p.drawPolygon(play);
            break;
        }
        case kCmdStopDrawing:
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawRect(QRectF(4.5, 3, 3.5, 11));
            p.drawRect(QRectF(10, 3, 3.5, 11));
            break;
        case kCmdShowMouse:
            DrawPointer(p);
            break;
        case kCmdCrossHair:
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(9, 2), QPointF(9, 15));
            p.drawLine(QPointF(2.5, 8.5), QPointF(15.5, 8.5));
            break;
        case kCmdXRuler:
            DrawRulerPair(p, false);
            break;
        case kCmdYRuler:
            DrawRulerPair(p, true);
            break;
        case kCmdBottomAxis:
            DrawAxes(p, false);
            break;
        case kCmdLeftAxis:
            DrawAxes(p, true);
            break;
        case kCmdExportPicture:
            DrawScissors(p);
            break;
        case kCmdSeriesX:
            DrawLetter(p, QStringLiteral("X"), QColor(220, 30, 30));
            break;
        case kCmdSeriesY:
            DrawLetter(p, QStringLiteral("Y"), QColor(0, 139, 0));
            break;
        case kCmdSeriesZ:
            DrawLetter(p, QStringLiteral("Z"), QColor(0, 0, 0));
            break;
        default:
            break;
    }
}

QPixmap Render(int command, int scale) {
    QPixmap pixmap(kToolbarIconWidth * scale, kToolbarIconHeight * scale);
    // A new pixmap starts with undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    DrawCommand(painter, command);
    painter.end();
    // Set only after drawing: a painter opened on a pixmap with ratio 2 already doubles its
    // coordinates, and together with the scale above the motif would come out four times as large.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

// Both pictures have the same logical size, so QIcon can choose the sharper one on a high-density
// screen without the button growing.
QIcon ToolbarIcon(int command) {
    QIcon icon;
    icon.addPixmap(Render(command, 1));
    icon.addPixmap(Render(command, 2));
    return icon;
}

}  // namespace velmora
