#pragma once

#include <QImage>
#include <QString>

namespace zarn::artgen {

// Emoji pictures are rendered from the Noto Color Emoji font (Debian fonts-noto-color-emoji,
// SIL Open Font License 1.1). The font's bitmaps are drawn at their native size and scaled down
// smoothly, so the result does not depend on the font engine's small-size handling.

// `emoji` (one emoji, possibly a sequence) filling a transparent square of `side` pixels, its
// ink centred and scaled to fit `side` less `margin` on each edge.
QImage emojiImage(const QString& emoji, int side, qreal margin);

// Warns on stderr when the emoji font is missing (the pictures would come out empty).
void checkEmojiFont();

}  // namespace zarn::artgen
