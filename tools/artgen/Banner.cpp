/*
 * Composes the title strip from a felt panel, two rows of three tiles and the title, and saves it
 * as a PNG.
 */
#include "Banner.h"

#include <QPainter>

#include "ArtOutput.h"
#include "Ornaments.h"
#include "Tiles.h"

namespace zarn::artgen {

QImage bannerImage() {
    QImage image(468, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintFeltPanel(p, QRectF(0.5, 0.5, 467, 59), 9);
    // A set on the left and a run on the right frame the title.
    const qreal scale = 0.84;
    paintTileRow(p, QPointF(14, 9), {tilePicture(7, 2), tilePicture(7, 1), tilePicture(7, 4)}, scale);
    // The row starts three scaled tile widths plus 14 in from the right edge, which mirrors the
    // left row's margin. The title's box is centred between them: 128 + 212 / 2 = 234, half of
    // 468.
    paintTileRow(p, QPointF(468 - 14 - 3 * kTileWidth * scale, 9),
                 {tilePicture(11, 3), tilePicture(12, 3), kFalseOkeyPicture}, scale);
    paintTitle(p, QRectF(128, 4, 212, 52), 42, QStringLiteral("Zarn Okey"));
    return image;
}

void writeBanner(ArtOutput& out) {
    out.savePng(QStringLiteral("board/banner.png"), bannerImage());
}

}  // namespace zarn::artgen
