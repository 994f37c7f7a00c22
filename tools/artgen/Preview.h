#pragma once

#include <QImage>
#include <QString>

namespace zarn::artgen {

// The table window as it looks in a game, 1000 x 760: the board pictures at their places and a
// hand of tiles on the racks and piles. For judging the artwork; not part of the assets.
QImage previewImage();
bool writePreview(const QString& file);

}  // namespace zarn::artgen
