#pragma once

#include <QImage>

namespace zarn::artgen {

class ArtOutput;

// The character pictures players choose for their seats: 50 x 50 on the table's green
// (#008000), which the table window shows them on.
inline constexpr int kCharacterCount = 55;
inline constexpr int kCharacterSide = 50;

QImage characterPicture(int n);

// Writes characters/character00.png ... character54.png.
void writeCharacterPictures(ArtOutput& out);

}  // namespace zarn::artgen
