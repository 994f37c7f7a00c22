#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <initializer_list>

class QPainter;

namespace zarn::artgen {

// Pieces shared by the title pictures (banner, login window, icon).

// Tiles fanned out like a hand held in play: each tile stands `radius` pixels out from `pivot`,
// turned `spread` degrees from its neighbour, at `scale` times the tile size.
void paintTileFan(QPainter& p, QPointF pivot, qreal radius, std::initializer_list<int> pictures, qreal spread,
                  qreal scale);

// Tiles standing upright side by side, the first with its top-left corner at `topLeft`.
void paintTileRow(QPainter& p, QPointF topLeft, std::initializer_list<int> pictures, qreal scale);

// A felt panel with a brass rim, rounded by `radius`.
void paintFeltPanel(QPainter& p, const QRectF& rect, qreal radius);

// `text` in brass letters with a dark edge and a drop shadow, centred in `box`, at `pixelSize`
// or smaller where the box is too narrow.
void paintTitle(QPainter& p, const QRectF& box, qreal pixelSize, const QString& text);

}  // namespace zarn::artgen
