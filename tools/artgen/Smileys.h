#pragma once

#include <QImage>

namespace zarn::artgen {

class ArtOutput;

// The chat's smiley pictures.
inline constexpr int kSmileyCount = 34;
inline constexpr int kSmileySide = 24;
inline constexpr int kSmiliesTokenCount = 35;
inline constexpr int kSmiliesCell = 20;
inline constexpr int kSmiliesColumns = 5;
inline constexpr int kSmiliesRows = 7;

// Smiley picture n (0..33) of the transcript and the smiley picker: 24 x 24 on transparency.
QImage smileyPicture(int n);

// The chat display control's smilies sheet: 5 x 7 cells of 20 x 20 in token order, opaque, with
// the key colour magenta wherever the control is to show its own background.
QImage smiliesSheet();

// Writes smileys/smiley00.png ... smiley33.png.
void writeSmileyPictures(ArtOutput& out);
// Writes chat/smilies.png.
void writeSmiliesSheet(ArtOutput& out);

}  // namespace zarn::artgen
