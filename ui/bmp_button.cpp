#include "bmp_button.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/string_table.h"

namespace velmora {
namespace {

const QColor kChosenTab(45, 62, 80);
const QColor kOtherTab(214, 219, 224);
const QColor kOtherText(40, 40, 40);
const QColor kHoverGrey(200, 200, 200);

QImage TabsImage(const QSize& size, int chosen, const QFont& font) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QString texts[2] = {QCoreApplication::translate(kTextContext, "Time domain"),
                              QCoreApplication::translate(kTextContext, "Frequency domain")};
    const int half = size.width() / 2;
    for (int tab = 0; tab < 2; ++tab) {
        const QRect rect(tab * half, 0, tab == 0 ? half : size.width() - half, size.height());
        painter.fillRect(rect.adjusted(0, 0, tab == 0 ? -1 : 0, 0),
                         tab == chosen ? kChosenTab : kOtherTab);
        painter.setPen(tab == chosen ? Qt::white : kOtherText);
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignCenter, texts[tab]);
    }
    return image;
}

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

CBmpButton::CBmpButton(QWidget* parent) : QAbstractButton(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate(kTextContext, "Time domain") +
                      QStringLiteral(" / ") +
                      QCoreApplication::translate(kTextContext, "Frequency domain"));
    // Connected before anyone else: a click by keyboard or by an assistive tool, which
    // has no pointer position, chooses the other tab.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!mousePressed_) {
            hoverHalf_ = 1 - chartView_;
        }
        mousePressed_ = false;
    });
}

void CBmpButton::mousePressEvent(QMouseEvent* event) {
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
            mousePressed_ = true;
            click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CBmpButton::ShowView(int chartView) {
    chartView_ = chartView == 1 ? 1 : 0;
    update();
}

void CBmpButton::TrackHover(int x) {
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
        viewImages_[i] = TabsImage(size(), i, font());
        hoverMarks_[i] = HoverMark(size(), i);
    }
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
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QSize CBmpButton::sizeHint() const {
    return {200, 20};
}

}  // namespace velmora
