#pragma once

#include <QImage>

class QPainter;

namespace zarn::artgen {

class ArtOutput;

// The tile pictures: picture (value - 1) * 4 + (colour - 1) is a numbered tile (0 black 1,
// 1 red 1, ... 51 blue 13), 52 the false okey and 53 the blank face of a tile turned face down.
inline constexpr int kTilePictureCount = 54;
inline constexpr int kFalseOkeyPicture = 52;
inline constexpr int kBlankTilePicture = 53;
inline constexpr int kTileWidth = 40;
inline constexpr int kTileHeight = 50;

inline constexpr int tilePicture(int value, int colour) {
    return (value - 1) * 4 + (colour - 1);
}

// Paints tile picture `picture` into the 40 x 50 box at the painter's origin, in the painter's
// current transform (so the same drawing serves the icon and the banner at other sizes).
void paintTile(QPainter& painter, int picture);

// The picture on a transparent image of 40 x 50 pixels times `scale`.
QImage tileImage(int picture, qreal scale = 1.0);

// Writes tiles/tile00.png ... tiles/tile53.png.
void writeTilePictures(ArtOutput& out);

}  // namespace zarn::artgen
