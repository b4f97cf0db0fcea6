#pragma once

#include <QColor>

#include "analysis/alarm_monitor.h"
#include "analysis/severity.h"

namespace velmora {

// The zones' colours: A green, B light green, C amber, D red. Wherever one is shown its
// letter is shown with it.
QColor ZoneColour(Zone zone);
// The letter's colour on a zone's colour, dark or light, whichever reads.
QColor ZoneTextColour(Zone zone);
// Pale versions for the trend view's bands, and the letter's colour on them.
QColor ZoneBandColour(Zone zone);
QColor ZoneTextOnBand(Zone zone);
// Alert amber, danger red; None a quiet grey-blue.
QColor AlarmColour(AlarmLevel level);
QColor AlarmTextColour(AlarmLevel level);

}  // namespace velmora
