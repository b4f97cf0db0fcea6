/*
 * Draws a two-tab switch from pre-rendered pictures and turns a click into a choice of tab.
 * Pointer events feed TrackHover, which records the half under the mouse; the inherited click
 * logic then emits clicked, and listeners read the choice through HoverHalf. The button does not
 * change its own shown tab on a click: that waits for ShowView. Pictures are re-rendered on a
 * change of size or language, and painting only combines them.
 */
#include "bmp_button.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/bitmap_ids.h"
#include "app/string_table.h"
#include "ui/window_art.h"

namespace velmora {

CBmpButton::CBmpButton(QWidget* parent)
    : QAbstractButton(parent),
      imageIds_{kBmpTimeEnglish, kBmpSpectrumEnglish, kBmpHoverLeft, kBmpHoverRight},
      noTabImageId_(kBmpNoTabEnglish) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate(kTextContext, "Time domain") +
                      QStringLiteral(" / ") +
                      QCoreApplication::translate(kTextContext, "Frequency domain"));
    // Connected before anyone else: a click by keyboard or by an assistive tool, which
    // has no pointer position, chooses the other tab.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!mousePressed_) {
            // With neither tab shown (chartView_ 2) this gives 0, the time tab.
            hoverHalf_ = chartView_ == 0 ? 1 : 0;
        }
        mousePressed_ = false;
    });
}

void CBmpButton::mousePressEvent(QMouseEvent* event) {
    // Must precede the base call, so the flag and the half are set before a click can follow.
    mousePressed_ = event->button() == Qt::LeftButton;
    TrackHover(static_cast<int>(event->position().x()));
    QAbstractButton::mousePressEvent(event);
}

// Left and right choose a tab directly.
void CBmpButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int tab = event->key() == Qt::Key_Left ? 0 : 1;
        if (tab != chartView_) {
            hoverHalf_ = tab;
            // Makes the clicked handler keep the tab set here instead of taking the other one.
            mousePressed_ = true;
            click();
        }
        // The arrows end here even when their tab is already shown, so the base class cannot use
        // them to move the focus.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CBmpButton::SetUpImages(int languageIndex) {
    const bool chinese = languageIndex == 0;
    const std::array<int, 4> ids = {chinese ? kBmpTimeChinese : kBmpTimeEnglish,
                                    chinese ? kBmpSpectrumChinese : kBmpSpectrumEnglish,
                                    kBmpHoverLeft, kBmpHoverRight};
    // One picture's size stands for the whole set, since PrepareImages renders them all together.
    if (ids == imageIds_ && viewImages_[0].size() == size()) {
        return;  // already drawn at this size by the resize
    }
    imageIds_ = ids;
    noTabImageId_ = chinese ? kBmpNoTabChinese : kBmpNoTabEnglish;
    PrepareImages();
    update();
}

void CBmpButton::ShowView(ChartViewKind view) {
    chartView_ = view == ChartViewKind::Time ? 0 : view == ChartViewKind::Spectrum ? 1 : 2;
    update();
}

void CBmpButton::TrackHover(int x) {
    // At width 200, x 99 is left and x 100 is right; from 200 on, during a drag outside, the last
    // half stays.
    if (x < width() / 2) {
        hoverHalf_ = 0;
    } else if (x < width()) {
        hoverHalf_ = 1;
    }
    hovering_ = true;
    update();
}

void CBmpButton::mouseMoveEvent(QMouseEvent* event) {
    TrackHover(static_cast<int>(event->position().x()));
    QAbstractButton::mouseMoveEvent(event);
}

void CBmpButton::enterEvent(QEnterEvent* event) {
    TrackHover(static_cast<int>(event->position().x()));
    QAbstractButton::enterEvent(event);
}

void CBmpButton::leaveEvent(QEvent* event) {
    // Only the mark goes; hoverHalf_ keeps its value for HoverHalf.
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CBmpButton::resizeEvent(QResizeEvent* event) {
    PrepareImages();
    QAbstractButton::resizeEvent(event);
}

void CBmpButton::PrepareImages() {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        viewImages_[i] = RenderBitmap(imageIds_[i], size());
        // The marks follow the two view pictures in imageIds_: i = 1 takes entries 1 and 3.
        hoverMarks_[i] = RenderBitmap(imageIds_[2 + i], size());
    }
    viewImages_[2] = RenderBitmap(noTabImageId_, size());
}

void CBmpButton::paintEvent(QPaintEvent*) {
    if (viewImages_[chartView_].size() != size()) {
        PrepareImages();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, viewImages_[chartView_]);
    if (hovering_ && !isDown() && isEnabled()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(0, 0, hoverMarks_[hoverHalf_]);
        // Back to normal drawing, or the focus frame would be ANDed too.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // A one-pixel pen draws past the rectangle's right and bottom, hence one less each way.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QSize CBmpButton::sizeHint() const {
    return {200, 20};
}

}  // namespace velmora
