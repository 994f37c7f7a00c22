#pragma once
// The pictures of the board: the tiles as the board and the partner rack window draw them, made
// once for the pixels they cover, and the characters beside the seats and on the picker.

#include <QPixmap>

namespace zarn::ui {

/// Tile picture `picture` (0..53) for a surface of the given device pixel ratio. At a fractional
/// ratio the 40 x 50 picture is scaled smoothly to the device pixels once, so Qt does not stretch
/// it unevenly with every paint; at whole ratios the shipped picture is used as it is.
const QPixmap& tilePicture(int picture, qreal devicePixelRatio);
/// The same picture with the okey's mark, a small gold star in its upper right corner.
const QPixmap& markedTilePicture(int picture, qreal devicePixelRatio);
/// Character picture n (0..54) as the seat boxes and picker buttons show it; null outside the range.
QPixmap characterPicture(int n);

}  // namespace zarn::ui
