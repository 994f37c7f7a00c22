/*
 * Renders one emoji as a small picture with a transparent background. emojiImage() draws the glyph
 * large, finds its visible pixels with inkBounds(), crops a square around them and scales that to
 * the requested size. checkEmojiFont() is separate: it asks for the same font through emojiFont(),
 * so the warning concerns the very font the pictures use.
 */
#include "Emoji.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <cstdio>

namespace zarn::artgen {

namespace {

// The font's colour bitmaps are 136 x 128 at this pixel size.
constexpr int kNativePixelSize = 109;
constexpr int kCanvas = 192;

QFont emojiFont() {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(kNativePixelSize);
    return font;
}

// The bounds start inside out, so the first visible pixel sets all four. Alpha of 8 or less counts
// as empty, which keeps faint haze from widening the crop. Both corners are inclusive: one pixel
// at (5, 5) gives a 1 x 1 rectangle, no pixel a null one.
QRect inkBounds(const QImage& image) {
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage emojiImage(const QString& emoji, int side, qreal margin) {
    QImage large(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&large);
        p.setFont(emojiFont());
        p.drawText(QRect(0, 0, kCanvas, kCanvas), Qt::AlignCenter, emoji);
    }
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const QRect ink = inkBounds(large);
    // With no ink there is nothing to crop, so the caller gets a fully transparent picture of the
    // size it asked for.
    if (ink.isNull()) {
        return result;
    }
    // Square crop around the ink, so every emoji keeps its proportions.
    const int extent = std::max(ink.width(), ink.height());
    const QRect square(ink.center().x() - extent / 2, ink.center().y() - extent / 2, extent, extent);
    QImage crop(extent, extent, QImage::Format_ARGB32_Premultiplied);
    crop.fill(Qt::transparent);
    {
        QPainter p(&crop);
        p.drawImage(QPoint(0, 0), large, square);
    }
    // A side of 24 with a margin of 1 leaves 22 pixels; the lower bound of 1 keeps a large margin
    // from producing an empty size.
    const int inner = std::max(1, qRound(side - 2 * margin));
    const QImage scaled = crop.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&result);
    p.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    return result;
}

void checkEmojiFont() {
    // Qt silently substitutes another font for a missing one; QFontInfo reports the one really
    // matched. Generation goes on after the warning.
    const QFontInfo info(emojiFont());
    if (info.family() != QStringLiteral("Noto Color Emoji")) {
        std::fprintf(stderr,
                     "zarn-artgen: Noto Color Emoji not found (got %s); install fonts-noto-color-emoji\n",
                     qPrintable(info.family()));
    }
}

}  // namespace zarn::artgen
