#pragma once

#include <QImage>

namespace zarn::artgen {

class ArtOutput;

// The application icon, `size` x `size` pixels.
QImage appIcon(int size);

// Writes icons/zarn-okey-256.png and icons/zarn-okey-48.png.
void writeAppIcons(ArtOutput& out);

}  // namespace zarn::artgen
