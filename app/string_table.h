#pragma once

#include <QString>

namespace velmora {

// The string table: texts loaded by number in the language chosen at start.
enum StringId : int {
    kStrAbout = 101,
    kStrOpenFailed = 102,
    kStrOpen = 103,
    kStrClose = 104,
    kStrStart = 105,
    kStrStop = 106,
    kStrTipSerial = 107,
    kStrTipDevice = 108,
    kStrTipSystem = 109,
    kStrTipSave = 110,
    kStrTipChart = 111,
    kStrTipValues = 112,
    kStrTipTraffic = 113,
    kStrAnswerOutput = 114,
    kStrAutoOutput = 115,
    kStrGeneratePicture = 119,
    kStrStartDrawing = 121,
    kStrStopDrawing = 122,
    kStrShowMouse = 123,
    kStrEnableCrossHair = 124,
    kStrEnableXRuler = 125,
    kStrEnableYRuler = 126,
    kStrEnableAbscissa = 127,
    kStrEnableOrdinates = 128,
    kStrHideX = 129,
    kStrHideY = 130,
    kStrDisableCrossHair = 131,
    kStrDisableXRuler = 132,
    kStrDisableYRuler = 133,
    kStrDisableAbscissa = 134,
    kStrDisableOrdinates = 135,
    kStrShowX = 136,
    kStrShowY = 137,
    kStrOperationSuccessful = 138,
    kStrShowZ = 139,
    kStrHideZ = 140,
    kStrTipCondition = 141,
};

// The text of a string id in the current language; empty for an unknown id.
QString LoadString(int id);

// Every id of the table, in order (for tests and the translation check).
const int* StringIds(int& count);

// The translation context of the string table and the window's template texts.
inline constexpr const char* kTextContext = "Velmora";

}  // namespace velmora
