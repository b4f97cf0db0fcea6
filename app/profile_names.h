#pragma once

#include <QString>

#include "analysis/severity.h"

namespace velmora {

// A profile as the window names it, in the current language: "ISO 20816-3 group 2, rigid",
// "Custom 1.4 / 2.8 / 4.5".
QString ProfileDisplayName(const SeverityProfile& profile);
// What a zone means: "A (new machine)", "B (unlimited operation)", ...
QString ZoneMeaning(Zone zone);

}  // namespace velmora
