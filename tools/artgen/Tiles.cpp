#include "Tiles.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QtMath>

#include "ArtOutput.h"
#include "Palette.h"
#include "Text.h"

namespace zarn::artgen {
namespace {

// The tile stands 38 x 49 with 2 pixels left for its shadow. The face is the front surface; the
// darker band below it is the tile's thickness, seen because the player looks slightly down on it.
const QRectF kBody(0.5, 0.5, 38.0, 48.8);
const QRectF kFace(1.4, 1.2, 36.2, 42.8);
constexpr qreal kCentreX = 19.5;
constexpr qreal kMarkY = 36.2;

void paintShadow(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 34));
    p.drawRoundedRect(kBody.translated(1.4, 1.2).adjusted(-0.3, -0.3, 0.3, 0.3), 5.0, 5.0);
    p.setBrush(QColor(0, 0, 0, 46));
    p.drawRoundedRect(kBody.translated(0.7, 0.6), 4.8, 4.8);
}

void paintBody(QPainter& p) {
    QLinearGradient side(0, 38, 0, 49.5);
    side.setColorAt(0.0, tileSideLight());
    side.setColorAt(1.0, tileSideDark());
    p.setPen(QPen(tileOutline(), 0.9));
    p.setBrush(side);
    p.drawRoundedRect(kBody, 4.6, 4.6);

    QLinearGradient face(0, kFace.top(), 0, kFace.bottom());
    face.setColorAt(0.0, ivoryTop());
    face.setColorAt(0.55, ivoryMiddle());
    face.setColorAt(1.0, ivoryBottom());
    QLinearGradient rim(0, kFace.top(), 0, kFace.bottom());
    rim.setColorAt(0.0, QColor(255, 255, 255, 235));
    rim.setColorAt(0.6, QColor(255, 255, 255, 90));
    rim.setColorAt(1.0, QColor(120, 100, 60, 150));
    p.setPen(QPen(QBrush(rim), 0.9));
    p.setBrush(face);
    p.drawRoundedRect(kFace, 4.0, 4.0);

    // A soft sheen in the upper left, as on a polished surface lit from above.
    QRadialGradient sheen(QPointF(10, 7), 26);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 110));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(kFace.adjusted(0.6, 0.6, -0.6, -0.6), 3.6, 3.6);
}

// Paints a shape engraved into the face and filled with ink: a light lip below it and a
// gradient that is darker at the bottom.
void paintEngraved(QPainter& p, const QPainterPath& shape, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(shape.translated(0.35, 0.9));
    p.setBrush(QColor(90, 70, 40, 70));
    p.drawPath(shape.translated(-0.3, -0.45));

    const QRectF box = shape.boundingRect();
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0.0, ink.lighter(135));
    fill.setColorAt(0.45, ink);
    fill.setColorAt(1.0, ink.darker(125));
    p.setBrush(fill);
    p.setPen(QPen(ink.darker(150), 0.45));
    p.drawPath(shape);
}

QPainterPath starPath(QPointF centre, qreal outer, qreal inner, int points) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / points;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    path.closeSubpath();
    return path;
}

// The small shape under the numeral, one per colour, so that the colours can be told apart
// without seeing hue: black a disc, red a diamond, green a triangle, blue a square.
QPainterPath colourMark(int colour) {
    const QPointF c(kCentreX, kMarkY);
    QPainterPath path;
    switch (colour) {
        case 1:
            path.addEllipse(c, 3.4, 3.4);
            break;
        case 2:
            path.moveTo(c.x(), c.y() - 4.4);
            path.lineTo(c.x() + 3.7, c.y());
            path.lineTo(c.x(), c.y() + 4.4);
            path.lineTo(c.x() - 3.7, c.y());
            path.closeSubpath();
            break;
        case 3:
            path.moveTo(c.x(), c.y() - 4.2);
            path.lineTo(c.x() + 4.4, c.y() + 3.4);
            path.lineTo(c.x() - 4.4, c.y() + 3.4);
            path.closeSubpath();
            break;
        default:
            path.addRect(QRectF(c.x() - 3.2, c.y() - 3.2, 6.4, 6.4));
            break;
    }
    return path;
}

void paintNumberedTile(QPainter& p, int value, int colour) {
    const QString text = QString::number(value);
    const bool twoDigits = value >= 10;
    const QPainterPath numeral =
        fittedTextPath(text, twoDigits ? FontStyle::CondensedBold : FontStyle::SansBold, kCentreX, 5.6, 22.0,
                       twoDigits ? 31.0 : 24.0);
    const QColor ink = inkColor(colour);
    paintEngraved(p, numeral, ink);
    paintEngraved(p, colourMark(colour), ink);
}

// One heart-shaped clover leaf of length `size`, its tip at the origin, pointing up.
QPainterPath cloverLeaf(qreal size) {
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(-0.12 * size, -0.22 * size, -0.62 * size, -0.42 * size, -0.52 * size, -0.78 * size);
    leaf.cubicTo(-0.44 * size, -1.06 * size, -0.08 * size, -1.08 * size, 0, -0.80 * size);
    leaf.cubicTo(0.08 * size, -1.08 * size, 0.44 * size, -1.06 * size, 0.52 * size, -0.78 * size);
    leaf.cubicTo(0.62 * size, -0.42 * size, 0.12 * size, -0.22 * size, 0, 0);
    leaf.closeSubpath();
    return leaf;
}

// The false okey: a green four-leaf clover with a red star at its heart, so it cannot be taken
// for a numbered tile of any colour.
void paintFalseOkey(QPainter& p) {
    const QPointF centre(kCentreX, 19.0);
    QPainterPath clover;
    clover.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 4; ++i) {
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(45 + 90 * i);
        clover = clover.united(t.map(cloverLeaf(11.5)));
    }
    QPainterPath stem;
    stem.moveTo(centre + QPointF(-0.9, 1.0));
    stem.cubicTo(centre + QPointF(-0.4, 7.0), centre + QPointF(2.5, 11.0), centre + QPointF(5.6, 14.6));
    stem.lineTo(centre + QPointF(4.2, 15.6));
    stem.cubicTo(centre + QPointF(1.0, 12.0), centre + QPointF(-1.8, 8.0), centre + QPointF(-2.4, 1.0));
    stem.closeSubpath();
    clover = clover.united(stem).simplified();
    paintEngraved(p, clover, inkColor(3));
    paintEngraved(p, starPath(centre, 4.6, 1.9, 5), inkColor(2));
}

// A tile turned face down shows its plain back: the body with a faint pressed ring in the middle.
void paintBlankTile(QPainter& p) {
    const QPointF centre(kCentreX, 22.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.1));
    p.drawEllipse(centre + QPointF(0.3, 0.8), 7.5, 7.5);
    p.setPen(QPen(QColor(120, 100, 60, 70), 1.1));
    p.drawEllipse(centre, 7.5, 7.5);
}

}  // namespace

void paintTile(QPainter& p, int picture) {
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paintShadow(p);
    paintBody(p);
    if (picture == kFalseOkeyPicture) {
        paintFalseOkey(p);
    } else if (picture == kBlankTilePicture) {
        paintBlankTile(p);
    } else if (picture >= 0 && picture < kFalseOkeyPicture) {
        paintNumberedTile(p, picture / 4 + 1, picture % 4 + 1);
    }
    p.restore();
}

QImage tileImage(int picture, qreal scale) {
    QImage image(qRound(kTileWidth * scale), qRound(kTileHeight * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    paintTile(p, picture);
    return image;
}

void writeTilePictures(ArtOutput& out) {
    for (int picture = 0; picture < kTilePictureCount; ++picture) {
        out.savePng(QStringLiteral("tiles/tile%1.png").arg(picture, 2, 10, QLatin1Char('0')),
                    tileImage(picture));
    }
}

}  // namespace zarn::artgen
