#pragma once

#include <QProxyStyle>

namespace velmora {

// The window's controls are as small as the template makes them: drop-down lists with a
// narrow arrow and push buttons with a thin margin, so that their texts read in full.
class CCompactStyle : public QProxyStyle {
    Q_OBJECT
  public:
    CCompactStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};

}  // namespace velmora
