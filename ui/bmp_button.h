#pragma once

#include <QAbstractButton>
#include <QImage>
#include <array>

#include "app/window_views.h"

namespace velmora {

// The time/frequency view switch: two tabs side by side, the tab of the chosen view dark
// with white text (neither while the trend is shown). The tab under the mouse is darkened by
// combining a hover mark (grey over that half, white elsewhere) onto the picture with a bitwise
// AND.
class CBmpButton : public QAbstractButton, public ViewSwitchView {
    Q_OBJECT
  public:
    explicit CBmpButton(QWidget* parent = nullptr);

    void SetUpImages(int languageIndex) override;
    ChartViewKind HoverHalf() const override {
        return hoverHalf_ == 1 ? ChartViewKind::Spectrum : ChartViewKind::Time;
    }
    void ShowView(ChartViewKind view) override;

    bool hovering() const { return hovering_; }
    int chartView() const { return chartView_; }
    // The pictures in use: time view, spectrum view, left and right hover mark.
    const std::array<int, 4>& imageIds() const { return imageIds_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

  private:
    void TrackHover(int x);
    void PrepareImages();

    bool hovering_ = false;
    bool mousePressed_ = false;  // the coming click comes from the mouse
    int hoverHalf_ = 0;
    int chartView_ = 0;  // the tab shown chosen: 0 time, 1 frequency, 2 neither (trend)
    std::array<int, 4> imageIds_;
    int noTabImageId_;
    QImage viewImages_[3];  // time tab chosen, frequency tab chosen, neither
    QImage hoverMarks_[2];  // left half, right half
};

}  // namespace velmora
