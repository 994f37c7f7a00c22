#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace zarn::artgen {

// All lettering is set in DejaVu (fonts-dejavu-core), so the pictures come out the same on every
// machine that has those fonts.
enum class FontStyle { Sans, SansBold, Condensed, CondensedBold, SerifBold };

QFont artFont(FontStyle style, qreal pixelSize);

// Warns on stderr when fontconfig substitutes another family for DejaVu: the pictures would still
// be written, but not byte for byte like the committed ones.
void checkFonts();

// The outline of `text`, scaled so that its ink is exactly `height` pixels high, narrowed further
// when it would be wider than `maxWidth`, and centred horizontally on `centreX` with its top at `top`.
QPainterPath fittedTextPath(const QString& text, FontStyle style, qreal centreX, qreal top, qreal height,
                            qreal maxWidth);

// Whether `text` set in `font` fits into `box` on one line.
bool textFits(const QString& text, const QFont& font, const QRectF& box);

// The largest pixel size (down to `minSize`) at which `text` fits into `box` on one line.
QFont fittedFont(const QString& text, FontStyle style, const QRectF& box, int maxSize, int minSize);

}  // namespace zarn::artgen
