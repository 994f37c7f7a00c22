/*
 * Builds the grid of smiley buttons and reports a click as a text code through smileyChosen. The
 * constructor creates the buttons once from chat::kPickerSmileys; afterwards showFor only moves
 * and shows the same window, which is hidden rather than destroyed when it closes. A choice and a
 * loss of activation both end in hide().
 */
#include "ui/Unit4.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "chat/Smileys.h"
#include "ui/GridPicker.h"

namespace zarn::ui {

namespace {

// Keeps a window of `size` at `topLeft` inside the screen that holds `anchor`.
QPoint keepOnScreen(QPoint topLeft, QSize size, QPoint anchor) {
    // The anchor picks the screen, not the wanted corner, because that corner may already lie on a
    // neighbouring screen or on none.
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return topLeft;
    }
    const QRect area = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919, a window 300
    // wide may start at 1620 at most. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires; an oversized window starts at the left edge.
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    return topLeft;
}

}  // namespace

Form4::Form4(QWidget* parent)
    // A popup: it stays above the table window and any click outside it closes it.
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(":-)"));
    // paintEvent fills only a rounded card, so the corners outside it have to stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new GridPicker(*this, {kButtonSize, kButtonPitch, kMargin}, kGridSide, kGridSide);
    setFixedSize(grid->windowSize());

    for (std::size_t i = 0; i < chat::kPickerSmileys.size(); ++i) {
        const chat::PickerSmiley& smiley = chat::kPickerSmileys[i];
        const QString code =
            QString::fromLatin1(smiley.code.data(), static_cast<qsizetype>(smiley.code.size()));
        // The smiley table counts rows and columns from 1, the grid from 0.
        QToolButton* button = grid->addButton(QStringLiteral("SpeedButton%1").arg(smiley.button),
                                              smiley.row - 1, smiley.column - 1);
        button->setIconSize(QSize(24, 24));
        // The second character of the code selects the picture, so each code needs at least two.
        // The number is padded to two digits: 7 gives smiley07.png.
        const int picture = chat::SmileyPictureIndex(smiley.code[1]);
        button->setIcon(
            QIcon(QStringLiteral(":/smileys/smiley%1.png").arg(picture, 2, 10, QLatin1Char('0'))));
        button->setToolTip(code);
        button->setProperty("code", code);
        connect(button, &QToolButton::clicked, this, [this, code] {
            // Hidden before the signal goes out, so a slot that moves the focus does not run under
            // an open popup.
            hide();
            emit smileyChosen(code);
        });
        // Button numbers must be distinct and lie in 1..33. Number 1 has to exist, since showFor
        // focuses index 0 without a null test.
        SpeedButtons[static_cast<std::size_t>(smiley.button - 1)] = button;
    }
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "QToolButton:hover, QToolButton:focus { border: 1px solid #e8b53a; background: #fff6d2; }"
        "QToolButton:pressed { background: #f2dc92; }"));
}

void Form4::showFor(const QRect& buttonOnScreen) {
    // Above and to the left of the button.
    const QPoint wanted(buttonOnScreen.left() - width(), buttonOnScreen.top() - height());
    move(keepOnScreen(wanted, size(), buttonOnScreen.center()));
    show();
    raise();
    activateWindow();
    SpeedButtons[0]->setFocus(Qt::PopupFocusReason);
}

bool Form4::event(QEvent* e) {
    // FormDeactivate: the picker closes itself whenever it loses the activation.
    if (e->type() == QEvent::WindowDeactivate) {
        hide();
    }
    return QWidget::event(e);
}

void Form4::paintEvent(QPaintEvent*) {
    // An ivory card with a brass edge, like the table's other panels.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The pen straddles the path, so the half-pixel inset keeps the edge from being cut in half at
    // the window's border.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(card, QColor(0xFD, 0xFC, 0xF4));
    p.setPen(QPen(QColor(0x9A, 0x6A, 0x12), 1.5));
    p.drawPath(card);
}

}  // namespace zarn::ui
