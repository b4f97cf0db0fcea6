#pragma once

#include <array>

#include "app/window_views.h"

namespace velmora {

// The chart tool bar's commands, routed to the main window.
enum ChartCommand : int {
    kCmdStartDrawing = 32771,
    kCmdStopDrawing = 32772,
    kCmdCrossHair = 32773,
    kCmdXRuler = 32774,
    kCmdBottomAxis = 32775,
    kCmdLeftAxis = 32776,
    kCmdSeriesX = 32777,
    kCmdSeriesY = 32778,
    kCmdSeriesZ = 32779,
    kCmdYRuler = 32780,
    kCmdShowMouse = 32781,
    kCmdExportPicture = 32782,
};

// The buttons from left to right.
inline constexpr std::array<int, 12> kToolbarCommands = {
    kCmdStartDrawing, kCmdStopDrawing, kCmdShowMouse,     kCmdCrossHair, kCmdXRuler,  kCmdYRuler,
    kCmdBottomAxis,   kCmdLeftAxis,    kCmdExportPicture, kCmdSeriesX,   kCmdSeriesY, kCmdSeriesZ};

// The draw-length slider runs from 0 to 100; the chart draws that share of the 2048 newest
// samples (the product truncated), but never fewer than 10.
int DrawLengthFromSlider(int position);

// The string id of a button's tip in the chart's present state; 0 for an unknown command.
int ToolbarTipId(int command, const ChartFlags& flags);

// Whether a button is a switch and pressed: Start drawing while drawing, Stop drawing while
// stopped, the cross-hair and rulers while shown, the axes and series while shown.
ButtonState ToolbarButtonState(int command, const ChartFlags& flags, bool drawing);

}  // namespace velmora
