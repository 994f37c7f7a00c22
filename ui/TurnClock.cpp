/*
 * Paints a countdown ring with the seconds in its middle. It starts hidden and has no timer: its
 * owner must show it and call setTime, which stores the values and asks for the repaint done in
 * paintEvent.
 */
#include "ui/TurnClock.h"

#include <QPainter>

#include <algorithm>

namespace zarn::ui {

TurnClock::TurnClock(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("TurnClock"));
    resize(kSize, kSize);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TurnClock::setTime(int leftMs, int totalMs) {
    leftMs = std::max(0, leftMs);
    // paintEvent divides by the total, so it must not be zero.
    totalMs = std::max(1, totalMs);
    // Rounding up shows 9001 ms as 10 and reaches 0 only when no time is left.
    const QString seconds = QString::number((leftMs + 999) / 1000);
    leftMs_ = leftMs;
    totalMs_ = totalMs;
    setToolTip(QStringLiteral("Kalan süre: %1 saniye").arg(seconds));
    setText(seconds);
    update();
}

void TurnClock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    const bool late = warning();
    const QColor full = late ? QColor(226, 38, 38) : QColor(255, 214, 64);
    // A dark disc, the time left as an arc from twelve o'clock, the seconds in the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(ring);
    p.setPen(QPen(QColor(255, 255, 255, 60), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const double part = std::clamp(static_cast<double>(leftMs_) / totalMs_, 0.0, 1.0);
    p.setPen(QPen(full, 4, Qt::SolidLine, Qt::FlatCap));
    // Qt counts sixteenths of a degree, and negative spans run clockwise: half the time gives
    // -2880.
    p.drawArc(ring, 90 * 16, static_cast<int>(-360.0 * 16 * part));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(text().size() > 2 ? 10 : 12);
    p.setFont(f);
    p.setPen(late ? QColor(255, 120, 120) : QColor(255, 255, 255));
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zarn::ui
