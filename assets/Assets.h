#pragma once

#include <QString>

namespace zarn {

// Registers the embedded pictures and sounds under ":/tiles/", ":/board/", ":/login/", ":/icons/"
// and ":/sounds/". They live in the static library zarn_assets, whose resources are only
// registered when the program asks for it: call this once at start, before loading any of them.
// Further calls do nothing.
void initAssets();

// ":/tiles/tileNN.png" for tile picture 0 to 53 ((value - 1) * 4 + colour - 1 for a numbered
// tile, 52 the false okey, 53 the blank face); empty for any other number.
QString tilePicturePath(int picture);

// ":/sounds/soundN.wav" for sound 1 to 4 (deal, own turn, finish, another player's turn); empty
// for any other number.
QString soundPath(int number);

}  // namespace zarn
