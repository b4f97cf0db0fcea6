#pragma once

#include <QWidget>

#include "app/condition_views.h"

namespace velmora {

// One axis of the condition panel: its letter, its velocity RMS in mm/s and its zone as a
// letter on the zone's colour; "—" when there is no velocity, the reason in the tip.
class CZoneCell : public QWidget, public ZoneCellView {
    Q_OBJECT
  public:
    explicit CZoneCell(QWidget* parent = nullptr);

    void ShowZone(const ZoneDisplay& display) override;
    const ZoneDisplay& shown() const { return shown_; }
    // The width the widest value ("888.88") needs with the axis letter and the badge.
    int NeededWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    QSize minimumSizeHint() const override;

  private:
    int BadgeSide() const;

    ZoneDisplay shown_;
};

}  // namespace velmora
