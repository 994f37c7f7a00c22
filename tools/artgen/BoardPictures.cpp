/*
 * Paints the racks, the pile frames and the turn markers in code and saves them, with a felt
 * texture, through ArtOutput. Each picture starts as a transparent image and is built up from back
 * to front, so the order of the painting calls decides what covers what. The turn markers and the
 * edge-on racks are each drawn in one orientation only and then rotated, which keeps their
 * variants alike.
 */
#include "BoardPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include "ArtOutput.h"
#include "Materials.h"
#include "Palette.h"

namespace zarn::artgen {
namespace {

// A new QImage has undefined pixels, so the fill must come before any painting; the areas outside
// the rounded shapes keep it and stay see-through.
QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to one painter, so each function here that opens a painter calls this before
// it draws.
void smooth(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

// Light from above: a sheen at the top of `rect` fading into a shade at its bottom.
void paintTopLight(QPainter& p, const QPainterPath& shape, int highlightAlpha, int shadeAlpha) {
    const QRectF box = shape.boundingRect();
    QLinearGradient light(0, box.top(), 0, box.bottom());
    // The two clear stops leave a band in the middle untouched: on a shape 100 high the sheen ends
    // at 45 and the shade starts at 55.
    light.setColorAt(0.0, QColor(255, 255, 255, highlightAlpha));
    light.setColorAt(0.45, QColor(255, 255, 255, 0));
    light.setColorAt(0.55, QColor(0, 0, 0, 0));
    light.setColorAt(1.0, QColor(0, 0, 0, shadeAlpha));
    p.fillPath(shape, light);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The groove that one row of tiles stands in, darker than the rack and shaded under its top
// edge, with a faint line between neighbouring slots.
void paintRackChannel(QPainter& p, int rowTop, qreal channelTop) {
    const qreal left = kRackSlotLeft - 3.5;
    const qreal right = kRackSlotLeft + kRackSlotsPerRow * kRackSlotWidth + 3.5;
    const qreal bottom = rowTop + 50;
    // The channel runs 2 pixels past the row's bottom. The ledge is painted later from that bottom
    // down and covers the overlap, so no gap shows between groove and lip.
    const QPainterPath channel =
        roundedRect(QRectF(left, channelTop, right - left, bottom - channelTop + 2), 3);
    p.fillPath(channel, QColor(40, 18, 4, 120));

    QLinearGradient topShade(0, channelTop, 0, channelTop + 9);
    topShade.setColorAt(0.0, QColor(0, 0, 0, 120));
    topShade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillPath(channel, topShade);
    QLinearGradient sideShade(left, 0, right, 0);
    // Gradient stops are fractions of the width, so this turns 5 pixels into one: 0.01 for a
    // channel 500 wide. The side shades thus keep their width however many slots there are.
    const qreal edge = 5.0 / (right - left);
    sideShade.setColorAt(0.0, QColor(0, 0, 0, 90));
    sideShade.setColorAt(edge, QColor(0, 0, 0, 0));
    sideShade.setColorAt(1.0 - edge, QColor(0, 0, 0, 0));
    sideShade.setColorAt(1.0, QColor(0, 0, 0, 60));
    p.fillPath(channel, sideShade);

    // Starts at 1 and stops before the slot count, so lines fall between slots and not at the
    // outer ends. A dark line and a light one lie side by side, half a pixel to either side of the
    // boundary, and read as a small ridge.
    for (int i = 1; i < kRackSlotsPerRow; ++i) {
        const qreal x = kRackSlotLeft + kRackSlotWidth * i;
        p.setPen(QPen(QColor(0, 0, 0, 45), 1.0));
        p.drawLine(QPointF(x - 0.5, rowTop + 4), QPointF(x - 0.5, bottom - 2));
        p.setPen(QPen(QColor(255, 230, 200, 22), 1.0));
        p.drawLine(QPointF(x + 0.5, rowTop + 4), QPointF(x + 0.5, bottom - 2));
    }
}

// The lip that a row of tiles rests on: a lit top face and a front face in shade.
void paintRackLedge(QPainter& p, const QImage& wood, qreal top, qreal bottom, qreal width) {
    const QPainterPath ledge = roundedRect(QRectF(1.5, top, width - 3, bottom - top), 2.5);
    // The image acts as a texture brush anchored at the picture's origin, not at the ledge, so the
    // two ledges show different parts of the same wood.
    p.fillPath(ledge, wood);
    QLinearGradient shade(0, top, 0, bottom);
    shade.setColorAt(0.0, QColor(255, 240, 210, 150));
    // The quick change from light to clear between 0.22 and 0.30 forms the edge between the top
    // face and the front face. On a ledge 10 high it lies between 2.2 and 3.0.
    shade.setColorAt(0.22, QColor(255, 240, 210, 70));
    shade.setColorAt(0.30, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 95));
    p.fillPath(ledge, shade);
    p.setPen(QPen(QColor(255, 245, 225, 170), 1.0));
    p.drawLine(QPointF(3, top + 0.5), QPointF(width - 3, top + 0.5));
    p.setPen(QPen(QColor(45, 20, 5, 170), 1.0));
    p.drawLine(QPointF(3, bottom - 0.5), QPointF(width - 3, bottom - 0.5));
}

QPainterPath arrowDown() {
    // Drawn in the 17 x 39 box of a vertical marker, pointing down.
    QPainterPath shaft = roundedRect(QRectF(5.4, 3.0, 6.2, 21.0), 2.6);
    QPainterPath head;
    head.moveTo(2.4, 20.5);
    head.lineTo(14.6, 20.5);
    head.lineTo(8.5, 35.5);
    head.closeSubpath();
    // The shaft ends at 24 and the head begins at 20.5. Uniting them removes the edges inside the
    // overlap, which would otherwise be stroked as lines across the arrow.
    return shaft.united(head).simplified();
}

QImage markerDown() {
    QImage image = transparentImage(QSize(17, 39));
    QPainter p(&image);
    smooth(p);
    const QPainterPath arrow = arrowDown();
    p.setBrush(Qt::NoBrush);
    // The glow is three strokes of the same outline, each narrower and stronger than the last, so
    // it fades outwards. The widest reaches 2.5 beyond the outline: the tip at 35.5 glows down to
    // 38, still inside the height of 39. The fill comes afterwards and hides the inner half.
    for (const auto& [width, alpha] : {std::pair{5.0, 40}, std::pair{3.4, 70}, std::pair{2.0, 110}}) {
        p.setPen(QPen(QColor(255, 196, 40, alpha), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
    }
    QLinearGradient fill(0, 3, 0, 36);
    fill.setColorAt(0.0, QColor(255, 252, 215));
    fill.setColorAt(0.5, QColor(255, 214, 60));
    fill.setColorAt(1.0, QColor(245, 150, 10));
    p.setPen(QPen(QColor(150, 85, 0, 230), 0.8));
    p.setBrush(fill);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.0, 5.0), QPointF(7.0, 19.5));
    return image;
}

// The opposite player's rack, as seen from the user's seat: the tops of the tiles over the rack's
// back, which faces the centre of the table (the bottom of the strip).
QImage edgeRackOpposite(QSize size) {
    QImage image = transparentImage(size);
    QPainter p(&image);
    smooth(p);
    const int tiles = 15;
    const qreal inset = 9.0;
    // Fifteen tiles share the length left between the insets, whatever the size: (329 - 18) / 15
    // is about 20.7 each, (209 - 18) / 15 about 12.7. Each is drawn 1.4 narrower than its step to
    // leave a gap.
    const qreal step = (size.width() - 2 * inset) / tiles;
    for (int i = 0; i < tiles; ++i) {
        const QRectF top(inset + i * step + 0.7, 0.6, step - 1.4, 9.5);
        QLinearGradient ivory(0, top.top(), 0, top.bottom());
        ivory.setColorAt(0.0, ivoryTop());
        ivory.setColorAt(1.0, tileSideLight());
        p.setPen(QPen(tileOutline(), 0.8));
        p.setBrush(ivory);
        p.drawRoundedRect(top, 1.6, 1.6);
    }
    const QImage wood = woodTexture(size, 41);
    // Painted after the tiles: they reach down to 10.1 and the back starts at 7.5, so their lower
    // ends disappear behind it.
    const QPainterPath back = roundedRect(QRectF(0.5, 7.5, size.width() - 1.0, size.height() - 8.0), 3.0);
    p.fillPath(back, wood);
    paintTopLight(p, back, 120, 110);
    p.setPen(QPen(QColor(50, 22, 6, 210), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    return image;
}

}  // namespace

// Only the body, the ledge widths and the bottom of the lower ledge follow `size`. The channels
// come from the slot constants, so the picture must be large enough to hold both rows.
QImage rackImage(QSize size) {
    QImage image = transparentImage(size);
    QPainter p(&image);
    smooth(p);
    const QImage wood = woodTexture(size, 11);
    const QPainterPath body = roundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 7.0);
    p.fillPath(body, wood);
    // Darker towards the bottom: the back board leans away from the light.
    QLinearGradient lean(0, 0, 0, size.height());
    lean.setColorAt(0.0, QColor(255, 235, 200, 40));
    lean.setColorAt(1.0, QColor(0, 0, 0, 50));
    p.fillPath(body, lean);

    // Both channels come before the ledges, which overlap them.
    paintRackChannel(p, kRackUpperTop, 2.0);
    paintRackChannel(p, kRackLowerTop, kRackUpperTop + 58.5);
    const QImage ledgeWood = woodTexture(size, 12);
    paintRackLedge(p, ledgeWood, kRackUpperTop + 50, kRackLowerTop - 1.5, size.width());
    paintRackLedge(p, ledgeWood, kRackLowerTop + 50, size.height() - 0.5, size.width());

    // The ledge painter leaves its own pen set, so the pen is chosen anew here. The outline goes
    // last, over the ends of the ledges.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 240, 215, 90), 1.0));
    p.drawLine(QPointF(6, 1.5), QPointF(size.width() - 6, 1.5));
    p.setPen(QPen(QColor(45, 20, 5, 220), 1.0));
    p.drawPath(body);
    return image;
}

// All kinds share the size and the sunken well, and differ in what surrounds it. Outside the
// centre tray the fills are translucent, so the cloth behind the picture shows through.
QImage frameImage(FrameKind kind) {
    QImage image = transparentImage(kFrameSize);
    QPainter p(&image);
    smooth(p);
    const QRectF outer(0.5, 0.5, kFrameSize.width() - 1.0, kFrameSize.height() - 1.0);
    const QRectF well(3.5, 3.5, kFrameSize.width() - 6.5, kFrameSize.height() - 5.0);

    if (kind == FrameKind::Centre) {
        // A wooden tray for the pile.
        const QPainterPath tray = roundedRect(outer, 5.0);
        p.fillPath(tray, woodTexture(kFrameSize, 23));
        paintTopLight(p, tray, 90, 80);
        p.setPen(QPen(QColor(45, 20, 5, 220), 1.0));
        p.drawPath(tray);
    } else {
        // A hollow pressed into the cloth, its lower right edge catching the light.
        const QPainterPath hollow = roundedRect(outer, 5.0);
        p.fillPath(hollow, QColor(0, 30, 8, 70));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(210, 255, 215, 70), 1.0));
        // The light outline lies 0.6 right of and below the dark one drawn over it, so it shows
        // mainly along the lower right. Shrinking it by the same 0.6 keeps its far edges where
        // those of `outer` are, inside the picture.
        p.drawRoundedRect(outer.translated(0.6, 0.6).adjusted(0, 0, -0.6, -0.6), 5.0, 5.0);
        p.setPen(QPen(QColor(0, 25, 5, 140), 1.0));
        p.drawRoundedRect(outer.adjusted(0, 0, -0.6, -0.6), 5.0, 5.0);
    }

    const QPainterPath inner = roundedRect(well, 3.5);
    p.fillPath(inner, QColor(0, 35, 10, kind == FrameKind::Centre ? 200 : 80));
    // The shadow covers only the top 8 pixels; below that the gradient continues with its last,
    // clear colour.
    QLinearGradient shade(0, well.top(), 0, well.top() + 8);
    shade.setColorAt(0.0, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillPath(inner, shade);

    if (kind == FrameKind::Indicator) {
        // A brass rim marks the indicator's place.
        QLinearGradient brass(0, 0, kFrameSize.width(), kFrameSize.height());
        brass.setColorAt(0.0, goldLight());
        brass.setColorAt(0.5, goldMiddle());
        brass.setColorAt(1.0, goldDark());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(brass), 1.8));
        p.drawRoundedRect(outer.adjusted(0.7, 0.7, -0.7, -0.7), 4.5, 4.5);
    }
    return image;
}

// Positive angles turn clockwise on screen, so 90 degrees takes down to left and 270 takes it to
// right. The quarter turns also swap the sides, from 17 x 39 to 39 x 17.
QImage turnMarkerImage(Direction direction) {
    const QImage down = markerDown();
    switch (direction) {
        case Direction::Down:
            return down;
        case Direction::Up:
            return down.transformed(QTransform().rotate(180));
        case Direction::Left:
            return down.transformed(QTransform().rotate(90));
        case Direction::Right:
            return down.transformed(QTransform().rotate(270));
    }
    return down;
}

QImage edgeRackImage(EdgeRack rack) {
    // The neighbours' racks are drawn lying down as well, 209 long, and become 17 x 209 when
    // turned.
    const QImage horizontal = edgeRackOpposite(rack == EdgeRack::Opposite ? QSize(329, 17) : QSize(209, 17));
    switch (rack) {
        case EdgeRack::Opposite:
            return horizontal;
        // The left neighbour sits beyond the left edge, so the tiles go to the left and the
        // rack's back to the right; the right neighbour mirrors that.
        case EdgeRack::Left:
            return horizontal.transformed(QTransform().rotate(270));
        case EdgeRack::Right:
            return horizontal.transformed(QTransform().rotate(90));
    }
    return horizontal;
}

// A failed save does not stop the ones after it; the caller learns of it from out.ok().
void writeBoardPictures(ArtOutput& out) {
    out.savePng(QStringLiteral("board/rack.png"), rackImage(kRackSize));
    out.savePng(QStringLiteral("board/rack_partner.png"), rackImage(kPartnerRackSize));
    out.savePng(QStringLiteral("board/frame_indicator.png"), frameImage(FrameKind::Indicator));
    out.savePng(QStringLiteral("board/frame_centre.png"), frameImage(FrameKind::Centre));
    out.savePng(QStringLiteral("board/frame_discard.png"), frameImage(FrameKind::Discard));
    out.savePng(QStringLiteral("board/turn_up.png"), turnMarkerImage(Direction::Up));
    out.savePng(QStringLiteral("board/turn_down.png"), turnMarkerImage(Direction::Down));
    out.savePng(QStringLiteral("board/turn_left.png"), turnMarkerImage(Direction::Left));
    out.savePng(QStringLiteral("board/turn_right.png"), turnMarkerImage(Direction::Right));
    out.savePng(QStringLiteral("board/rack_opposite.png"), edgeRackImage(EdgeRack::Opposite));
    out.savePng(QStringLiteral("board/rack_left.png"), edgeRackImage(EdgeRack::Left));
    out.savePng(QStringLiteral("board/rack_right.png"), edgeRackImage(EdgeRack::Right));
    out.savePng(QStringLiteral("board/felt.png"), feltTexture(128, 5));
}

}  // namespace zarn::artgen
