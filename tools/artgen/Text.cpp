/*
 * Supplies fonts and fits lettering to a given space in two ways: as an outline stretched to exact
 * measurements, or as a font whose size is lowered until the line fits. Both take their fonts from
 * artFont, so family, weight and rendering settings are decided in one place.
 */
#include "Text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTransform>
#include <cstdio>

namespace zarn::artgen {

QFont artFont(FontStyle style, qreal pixelSize) {
    QFont font;
    switch (style) {
        case FontStyle::Sans:
            font = QFont(QStringLiteral("DejaVu Sans"));
            break;
        case FontStyle::SansBold:
            font = QFont(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            break;
        case FontStyle::Condensed:
            font = QFont(QStringLiteral("DejaVu Sans"));
            font.setStretch(QFont::Condensed);
            break;
        case FontStyle::CondensedBold:
            font = QFont(QStringLiteral("DejaVu Sans"));
            font.setBold(true);
            font.setStretch(QFont::Condensed);
            break;
        case FontStyle::SerifBold:
            font = QFont(QStringLiteral("DejaVu Serif"));
            font.setBold(true);
            break;
    }
    // Qt accepts only whole pixel sizes above zero, so fractions are rounded and anything smaller
    // becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

void checkFonts() {
    for (const FontStyle style : {FontStyle::Sans, FontStyle::CondensedBold, FontStyle::SerifBold}) {
        const QFontInfo info(artFont(style, 20));
        if (!info.family().startsWith(QStringLiteral("DejaVu"))) {
            std::fprintf(stderr, "zarn-artgen: DejaVu fonts not found (got %s); install fonts-dejavu-core\n",
                         qPrintable(info.family()));
            // One warning is enough; the run goes on with the substituted font.
            return;
        }
    }
}

QPainterPath fittedTextPath(const QString& text, FontStyle style, qreal centreX, qreal top, qreal height,
                            qreal maxWidth) {
    // Outlines are taken at a large size and scaled down, so that the result does not depend on
    // how the font engine would hint small glyphs.
    QPainterPath path;
    path.addText(0, 0, artFont(style, 400), text);
    const QRectF ink = path.boundingRect();
    // The ink's size is a divisor, so the text needs at least one visible glyph.
    const qreal sy = height / ink.height();
    // Only the width gives way: ink 1200 x 400 fitted to height 20 and width 50 gets sy = 0.05 but
    // sx = 0.0417, so it is 50 wide instead of 60.
    const qreal sx = qMin(sy, maxWidth / ink.width());
    QTransform t;
    // Qt applies the last call first: the ink moves to the origin, is scaled there, then goes to
    // its place.
    t.translate(centreX - ink.width() * sx / 2.0, top);
    t.scale(sx, sy);
    t.translate(-ink.left(), -ink.top());
    return t.map(path);
}

bool textFits(const QString& text, const QFont& font, const QRectF& box) {
    const QFontMetricsF metrics(font);
    // The font's line height includes room for ascenders and descenders, so it may exceed the box
    // by 3 pixels; the width has no such slack.
    return metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height() + 3;
}

QFont fittedFont(const QString& text, FontStyle style, const QRectF& box, int maxSize, int minSize) {
    for (int size = maxSize; size > minSize; --size) {
        const QFont font = artFont(style, size);
        if (textFits(text, font, box)) {
            return font;
        }
    }
    // The smallest size is returned untested, so the text may still overflow the box.
    return artFont(style, minSize);
}

}  // namespace zarn::artgen
