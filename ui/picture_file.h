#pragma once

#include <QString>
#include <ctime>

#include "app/window_views.h"

class QImage;

namespace velmora {

// Writes a chart picture as PNG into `folder` (created when missing, as the data folder
// is) under "<model>_Wave_shape_<stamp>.png" of the local time `now`. A file of that name is
// never overwritten: the next free "..._2.png", "..._3.png" is taken, each opened only
// if it does not exist yet. The result names the file or says why it could not be written.
PictureResult SavePictureFile(const QImage& picture, const QString& folder,
                              const QString& modelName, std::time_t now);

}  // namespace velmora
