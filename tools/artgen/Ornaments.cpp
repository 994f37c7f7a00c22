/*
 * Draws the decorations that several pictures share: tiles in a fan or a row, a brass-rimmed felt
 * panel and an engraved-looking title. Each function paints through the caller's painter, in its
 * current coordinates, and restores the painter's state before returning, so they can be combined
 * freely. Later drawing covers earlier drawing, which makes the panel a background to paint first.
 */
#include "Ornaments.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include "Materials.h"
#include "Palette.h"
#include "Text.h"
#include "Tiles.h"

namespace zarn::artgen {

void paintTileFan(QPainter& p, QPointF pivot, qreal radius, std::initializer_list<int> pictures, qreal spread,
                  qreal scale) {
    // The angles are symmetric about upright: three tiles at a spread of 24 stand at -24, 0 and 24
    // degrees, two at a spread of 26 at -13 and 13.
    const qreal first = -spread * (static_cast<qreal>(pictures.size()) - 1) / 2.0;
    int i = 0;
    for (const int picture : pictures) {
        p.save();
        p.translate(pivot);
        p.rotate(first + spread * i);
        // The radius is applied before scaling, so it is in the caller's units and does not grow
        // with the tiles. The last shift centres the tile and lets its foot reach 4 tile units
        // back towards the pivot.
        p.translate(0, -radius);
        p.scale(scale, scale);
        p.translate(-kTileWidth / 2.0, -kTileHeight + 4);
        paintTile(p, picture);
        p.restore();
        ++i;
    }
}

void paintTileRow(QPainter& p, QPointF topLeft, std::initializer_list<int> pictures, qreal scale) {
    qreal x = topLeft.x();
    for (const int picture : pictures) {
        p.save();
        p.translate(x, topLeft.y());
        p.scale(scale, scale);
        paintTile(p, picture);
        p.restore();
        x += kTileWidth * scale;
    }
}

void paintFeltPanel(QPainter& p, const QRectF& rect, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    // The brush repeats this 128-pixel square over the panel; its wrapped edges keep the joins
    // from showing.
    const QImage felt = feltTexture(128, 5);
    p.fillPath(outline, felt);
    QRadialGradient glow(rect.center(), qMax(rect.width(), rect.height()) * 0.65);
    glow.setColorAt(0.0, QColor(255, 255, 220, 40));
    glow.setColorAt(0.7, QColor(0, 0, 0, 0));
    glow.setColorAt(1.0, QColor(0, 0, 0, 90));
    p.fillPath(outline, glow);

    QLinearGradient brass(rect.topLeft(), rect.bottomRight());
    brass.setColorAt(0.0, goldLight());
    brass.setColorAt(0.35, goldMiddle());
    brass.setColorAt(0.65, goldDark());
    brass.setColorAt(1.0, goldMiddle());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 20, 5, 200), 1.0));
    p.drawPath(outline);
    // Each ring's corner radius shrinks by the same amount as its rectangle, which keeps the rings
    // parallel around the corners: 26, then 23.8, then 22.2.
    const qreal inset = 2.2;
    p.setPen(QPen(QBrush(brass), 2.0));
    p.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    const qreal inner = inset + 1.6;
    p.drawRoundedRect(rect.adjusted(inner, inner, -inner, -inner), radius - inner, radius - inner);
    p.restore();
}

void paintTitle(QPainter& p, const QRectF& box, qreal pixelSize, const QString& text) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Set at a large size and scaled, with the capitals centred in the box, so that a descender
    // (the y) does not push the word up.
    const QFont font = artFont(FontStyle::SerifBold, 400);
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    const QFontMetricsF metrics(font);
    const QRectF ink = outline.boundingRect();
    // The wanted size is an upper limit; a word too wide for the box is shrunk to its width. A
    // size of 44 gives a scale of 0.11.
    const qreal scale = qMin(pixelSize / 400.0, box.width() / ink.width());
    QTransform t;
    // The path's baseline is at y = 0, so moving it half a capital's height below the box's centre
    // centres the capitals.
    t.translate(box.center().x() - ink.center().x() * scale,
                box.center().y() + metrics.capHeight() * scale / 2);
    t.scale(scale, scale);
    outline = t.map(outline);

    // Shadow offset and outline width follow the size really used: at 44 the shadow falls 1.76
    // right and 2.2 down, and the outline is about 1.2 wide.
    const qreal size = 400.0 * scale;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPath(outline.translated(size * 0.04, size * 0.05));
    const QRectF letters = outline.boundingRect();
    QLinearGradient brass(0, letters.top(), 0, letters.top() + metrics.capHeight() * scale);
    brass.setColorAt(0.0, QColor(0xFF, 0xFA, 0xDC));
    brass.setColorAt(0.45, goldLight());
    brass.setColorAt(0.55, goldMiddle());
    brass.setColorAt(1.0, QColor(0xB8, 0x7A, 0x18));
    p.setPen(QPen(QColor(60, 30, 0, 230), qMax(0.8, size * 0.028)));
    p.setBrush(brass);
    p.drawPath(outline);
    p.restore();
}

}  // namespace zarn::artgen
