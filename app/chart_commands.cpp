/*
 * Maps the chart's state to what its tool bar shows, and the slider position to a number of
 * samples. The functions hold no state: the caller passes the current flags, so tips and buttons
 * must be asked for again after a change. Some flags say "off" and others "shown", which is why
 * the tests below differ in sense.
 */
#include "chart_commands.h"

#include <algorithm>

#include "app/string_table.h"
#include "protocol/sample_store.h"

namespace velmora {

int DrawLengthFromSlider(int position) {
    // Dividing by 100.0 keeps the fraction, where an integer division would give 0 for positions
    // below 100. With 2048 samples, position 50 gives 1024, and position 0 gives 0, which is then
    // raised to 10.
    const int length = static_cast<int>(position / 100.0 * SampleStore::kHistory);
    return std::max(10, length);
}

int ToolbarTipId(int command, const ChartFlags& flags) {
    switch (command) {
        case kCmdStartDrawing:
            return kStrStartDrawing;
        case kCmdStopDrawing:
            return kStrStopDrawing;
        case kCmdShowMouse:
            return kStrShowMouse;
        case kCmdCrossHair:
            // A tip names what a click will do, so it is the opposite of the present state: a
            // hidden cross-hair offers to enable it.
            return flags.crossHairOff ? kStrEnableCrossHair : kStrDisableCrossHair;
        case kCmdXRuler:
            return flags.xRulerOff ? kStrEnableXRuler : kStrDisableXRuler;
        case kCmdYRuler:
            return flags.yRulerOff ? kStrEnableYRuler : kStrDisableYRuler;
        case kCmdBottomAxis:
            return flags.bottomAxisShown ? kStrDisableAbscissa : kStrEnableAbscissa;
        case kCmdLeftAxis:
            return flags.leftAxisShown ? kStrDisableOrdinates : kStrEnableOrdinates;
        case kCmdExportPicture:
            return kStrGeneratePicture;
        case kCmdSeriesX:
            return flags.showAxis[0] ? kStrHideX : kStrShowX;
        case kCmdSeriesY:
            return flags.showAxis[1] ? kStrHideY : kStrShowY;
        case kCmdSeriesZ:
            return flags.showAxis[2] ? kStrHideZ : kStrShowZ;
        default:
            return 0;
    }
}

ButtonState ToolbarButtonState(int command, const ChartFlags& flags, bool drawing) {
    auto pressedWhen = [](bool on) { return on ? ButtonState::On : ButtonState::Off; };
    switch (command) {
        case kCmdStartDrawing:
            return pressedWhen(drawing);
        case kCmdStopDrawing:
            // The complement of Start drawing, so exactly one of the two appears pressed.
            return pressedWhen(!drawing);
        case kCmdCrossHair:
            return pressedWhen(!flags.crossHairOff);
        case kCmdXRuler:
            return pressedWhen(!flags.xRulerOff);
        case kCmdYRuler:
            return pressedWhen(!flags.yRulerOff);
        case kCmdBottomAxis:
            return pressedWhen(flags.bottomAxisShown);
        case kCmdLeftAxis:
            return pressedWhen(flags.leftAxisShown);
        case kCmdSeriesX:
        case kCmdSeriesY:
        case kCmdSeriesZ:
            // Needs the three series commands to stay consecutive in X, Y, Z order: 32779 - 32777
            // = 2 picks the Z flag.
            return pressedWhen(flags.showAxis[command - kCmdSeriesX]);
        default:
            return ButtonState::Command;
    }
}

}  // namespace velmora
