#include "Icons.h"

#include <QPainter>

#include "ArtOutput.h"
#include "Ornaments.h"
#include "Tiles.h"

namespace zarn::artgen {

QImage appIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Drawn on a 256 grid. The small icon drops the third tile and enlarges the others, which
    // would otherwise be too small to read.
    p.scale(size / 256.0, size / 256.0);
    paintFeltPanel(p, QRectF(8, 8, 240, 240), 44);
    if (size >= 128) {
        paintTileFan(p, QPointF(128, 222), 40, {tilePicture(7, 4), kFalseOkeyPicture, tilePicture(7, 2)}, 24,
                     2.3);
    } else {
        paintTileFan(p, QPointF(126, 250), 60, {tilePicture(7, 4), tilePicture(7, 2)}, 26, 2.9);
    }
    return image;
}

void writeAppIcons(ArtOutput& out) {
    out.savePng(QStringLiteral("icons/zarn-okey-256.png"), appIcon(256));
    out.savePng(QStringLiteral("icons/zarn-okey-48.png"), appIcon(48));
}

}  // namespace zarn::artgen
