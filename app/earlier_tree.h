#pragma once

#include <QStringList>

#include "app/file_locations.h"

namespace velmora {

// Earlier installed versions started the window through a launcher that gave every user
// a tree of their own, ${XDG_DATA_HOME:-~/.local/share}/velmora/ with bin/ (a copy of the
// program), config/ (Config.ini, skin.qss), data/ (recordings) and picture/.
//
// An installed program without settings of its own takes that tree over, once: the
// recordings and pictures move whole to its data and picture folders (a folder that cannot
// be moved, to another file system or onto a folder that exists, stays where it is and the
// settings keep pointing at it), a skin the user changed is kept, the settings are copied
// with PATH following the moved recordings, and the program copy is removed. The settings
// are written last, so a start that is cut short takes the rest over at the next start.
//
// Returns what was done and what was not, one line each, for the user to read; nothing when
// there was nothing to take over.
QStringList TakeOverEarlierTree(const FileLocations& locations);

}  // namespace velmora
