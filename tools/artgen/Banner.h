#pragma once

#include <QImage>

namespace zarn::artgen {

class ArtOutput;

// The title strip at the top of the table window, 468 x 60, where the web banner used to play.
QImage bannerImage();
void writeBanner(ArtOutput& out);

}  // namespace zarn::artgen
