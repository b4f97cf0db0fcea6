/*
 * Maps zones and alarm levels to colours. Alert and Danger reuse the zone table's last two
 * entries, and the band colours derive from it, so editing the table changes them all.
 */
#include "zone_colours.h"

namespace velmora {
namespace {

const QColor kZoneColours[4] = {QColor(0x2E, 0x9E, 0x44), QColor(0xA6, 0xD9, 0x6A),
                                QColor(0xFF, 0xB3, 0x47), QColor(0xD7, 0x30, 0x1F)};

int Index(Zone zone) {
    const int index = static_cast<int>(zone);
    // A value outside 0 to 3 takes the first entry instead of reading past the table.
    return index >= 0 && index < 4 ? index : 0;
}

}  // namespace

QColor ZoneColour(Zone zone) {
    return kZoneColours[Index(zone)];
}

QColor ZoneTextColour(Zone zone) {
    return zone == Zone::A || zone == Zone::D ? QColor(Qt::white) : QColor(0x16, 0x32, 0x4F);
}

QColor ZoneBandColour(Zone zone) {
    QColor colour = ZoneColour(zone);
    colour.setAlpha(zone == Zone::B ? 70 : 45);
    return colour;
}

QColor ZoneTextOnBand(Zone zone) {
    // darker(170) divides the HSV value by 1.7, darker(120) by 1.2.
    return ZoneColour(zone).darker(zone == Zone::B || zone == Zone::C ? 170 : 120);
}

QColor AlarmColour(AlarmLevel level) {
    switch (level) {
        case AlarmLevel::Alert:
            return kZoneColours[2];
        case AlarmLevel::Danger:
            return kZoneColours[3];
        case AlarmLevel::None:
            break;
    }
    return QColor(0xE8, 0xF1, 0xF8);
}

QColor AlarmTextColour(AlarmLevel level) {
    return level == AlarmLevel::Danger ? QColor(Qt::white) : QColor(0x16, 0x32, 0x4F);
}

}  // namespace velmora
