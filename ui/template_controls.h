#pragma once

#include <QFont>

class QWidget;

namespace velmora {

// Creates every control of the window's template as a child of `dialog`, each named
// "ctl<id>", placed by its dialog units, with its text in the current language, and
// sizes the dialog. Radio buttons form their groups; lists and fields are named after
// their captions for assistive tools. Also gives the dialog its background picture.
void CreateTemplateControls(QWidget* dialog, int languageIndex);

// The template's font: "Times New Roman" 10 points in English, "微软雅黑" in Chinese.
QFont DialogFont(int languageIndex);

// Dialog units to pixels for a font: x by the average character width / 4, y by the
// character height / 8.
struct DluScale {
    double x;
    double y;
};
DluScale DluScaleOf(const QWidget* widget);

}  // namespace velmora
