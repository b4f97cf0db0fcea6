/*
 * Trims two controls on top of the Fusion style, a combo box's arrow and text field and a push
 * button's contents, and leaves every other rectangle to the base proxy style.
 */
#include "compact_style.h"

#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace velmora {
namespace {

constexpr int kArrowWidth = 12;  // the drop-down button of a list
constexpr int kFrame = 2;        // a list's and a button's frame

}  // namespace

CCompactStyle::CCompactStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QRect CCompactStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl subControl, const QWidget* widget) const {
    if (control == CC_ComboBox) {
        const QRect r = option->rect;
        QRect rect;
        if (subControl == SC_ComboBoxArrow) {
            // right() is the last pixel inside, hence the + 1: a list at left 0, 100 wide, gets
            // its arrow at 88 to 99, and the text field takes 2 to 87, just up to it.
            rect = QRect(r.right() + 1 - kArrowWidth, r.top(), kArrowWidth, r.height());
        } else if (subControl == SC_ComboBoxEditField) {
            rect = QRect(r.left() + kFrame, r.top() + kFrame, r.width() - kArrowWidth - kFrame,
                         r.height() - 2 * kFrame);
        }
        // Stays invalid for other parts and for a list too small to split; the base style then
        // answers.
        if (rect.isValid()) {
            return visualRect(option->direction, r, rect);
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QRect CCompactStyle::subElementRect(SubElement element, const QStyleOption* option,
                                    const QWidget* widget) const {
    if (element == SE_PushButtonContents) {
        return option->rect.adjusted(kFrame, kFrame, -kFrame, -kFrame);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

}  // namespace velmora
