#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>

#include "app/window_views.h"

class QPainter;

namespace velmora {

// The window's pictures are drawings, not bitmaps: each is drawn at the size it is shown
// at, so it stays sharp however large the window is. They use the mark and the palette of
// the program's icon (resources/velmora.svg).

// Picture `id` (a BitmapId) at `size`; a null image for an id without a picture.
QImage RenderBitmap(int id, const QSize& size);

// The background `id` (Chinese or English) over a client area of `size`: the banner with
// the program's name and mark, the panels with their captions and "?" marks, the link area.
void PaintBackground(QPainter& painter, int id, const QSize& size);

// One tab as the view switch draws its tabs, for the tabs beside it.
QImage RenderTab(const QSize& size, const QString& text, bool chosen, bool chinese);
// The face a tab of that size writes its text in.
QFont TabFont(const QSize& size, bool chinese, bool chosen);

// The caption of the panel whose help mark is `helpMark`, in a language (0 Chinese).
QString PanelCaption(int helpMark, int languageIndex);

// The window's background, kept as drawn for the size the window has.
class CBackgroundArt : public QObject, public BackgroundView {
    Q_OBJECT
  public:
    explicit CBackgroundArt(QObject* parent = nullptr);

    void Paint(QPainter& painter, int bitmapId, const QSize& size) override;

  private:
    QPixmap drawn_;
    int drawnId_ = 0;
};

}  // namespace velmora
