#include "ui/BoardPictures.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "chat/SeatPictures.h"

namespace zarn::ui {

const QPixmap& tilePicture(int picture, qreal devicePixelRatio) {
    static std::array<QPixmap, 54> shipped;
    static std::map<std::pair<int, qreal>, QPixmap> scaled;
    static std::vector<qreal> recentRatios;  // the few ratios kept, newest last
    QPixmap& p = shipped.at(static_cast<std::size_t>(picture));
    if (p.isNull()) {
        p = QPixmap(QStringLiteral(":/tiles/tile%1.png").arg(picture, 2, 10, QLatin1Char('0')));
    }
    // Whole ratios double pixels exactly; only fractional ones gain from smooth scaling.
    if (p.isNull() || devicePixelRatio == 1.0 ||
        (devicePixelRatio > 1.0 && devicePixelRatio == std::round(devicePixelRatio))) {
        return p;
    }
    // A zoomed board asks for any ratio: steps of 1/16 keep the cache small and the pictures
    // sharp, and only the last few ratios are kept.
    devicePixelRatio = std::max(0.25, std::round(devicePixelRatio * 16.0) / 16.0);
    if (std::find(recentRatios.begin(), recentRatios.end(), devicePixelRatio) == recentRatios.end()) {
        recentRatios.push_back(devicePixelRatio);
        if (recentRatios.size() > 3) {
            const qreal dropped = recentRatios.front();
            recentRatios.erase(recentRatios.begin());
            std::erase_if(scaled, [dropped](const auto& entry) { return entry.first.second == dropped; });
        }
    }
    QPixmap& s = scaled[{picture, devicePixelRatio}];
    if (s.isNull()) {
        s = p.scaled((QSizeF(p.size()) * devicePixelRatio).toSize(), Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation);
        s.setDevicePixelRatio(devicePixelRatio);
    }
    return s;
}

const QPixmap& markedTilePicture(int picture, qreal devicePixelRatio) {
    static std::map<std::pair<int, qreal>, QPixmap> marked;
    const QPixmap& plain = tilePicture(picture, devicePixelRatio);
    const qreal ratio = plain.devicePixelRatio();
    std::erase_if(marked, [ratio](const auto& entry) { return entry.first.second != ratio; });
    QPixmap& m = marked[{picture, ratio}];
    if (m.isNull() && !plain.isNull()) {
        m = plain.copy();
        m.setDevicePixelRatio(plain.devicePixelRatio());
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing);
        // A gold star on a dark round badge in the upper right corner.
        const QRectF badge(26.5, 1.5, 12, 12);
        p.setPen(QPen(QColor(60, 40, 0), 1));
        p.setBrush(QColor(255, 196, 0));
        p.drawEllipse(badge);
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 == 0 ? 4.6 : 2.0;
            const double a = -M_PI / 2 + k * M_PI / 5;
            star << badge.center() + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 20, 20));
        p.drawPolygon(star);
    }
    return m;
}

QPixmap characterPicture(int n) {
    if (!chat::isCharacterNumber(n)) {
        return {};
    }
    return QPixmap(QStringLiteral(":/characters/character%1.png").arg(n, 2, 10, QLatin1Char('0')));
}

}  // namespace zarn::ui
