#pragma once

#include <QIcon>

namespace velmora {

// The chart tool bar's images, 18 x 17, drawn in code (also at twice the size for dense
// screens): play, pause, pointer, cross, rulers, axes, scissors and the three axis letters.
inline constexpr int kToolbarIconWidth = 18;
inline constexpr int kToolbarIconHeight = 17;

QIcon ToolbarIcon(int command);

}  // namespace velmora
