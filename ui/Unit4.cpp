#include "ui/Unit4.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "chat/Smileys.h"
#include "ui/ChatPanel.h"
#include "ui/Unit1.h"

namespace zarn::ui {

namespace {

// Keeps a window of `size` at `topLeft` inside the screen that holds `anchor`.
QPoint keepOnScreen(QPoint topLeft, QSize size, QPoint anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return topLeft;
    }
    const QRect area = screen->availableGeometry();
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    return topLeft;
}

}  // namespace

Form4::Form4(Form1* table)
    // A popup: it stays above the table window and any click outside it closes it.
    : QWidget(table, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), table_(table) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(":-)"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = 2 * kMargin + 5 * kButtonPitch + kButtonSize;
    setFixedSize(side, side);

    for (std::size_t i = 0; i < chat::kPickerSmileys.size(); ++i) {
        const chat::PickerSmiley& smiley = chat::kPickerSmileys[i];
        const QString code =
            QString::fromLatin1(smiley.code.data(), static_cast<qsizetype>(smiley.code.size()));
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(smiley.button));
        button->setGeometry(kMargin + (smiley.column - 1) * kButtonPitch,
                            kMargin + (smiley.row - 1) * kButtonPitch, kButtonSize, kButtonSize);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        button->setProperty("row", smiley.row - 1);
        button->setProperty("column", smiley.column - 1);
        grid_.at(static_cast<std::size_t>(smiley.row - 1)).at(static_cast<std::size_t>(smiley.column - 1)) =
            button;
        button->setIconSize(QSize(24, 24));
        const int picture = chat::SmileyPictureIndex(smiley.code[1]);
        button->setIcon(
            QIcon(QStringLiteral(":/smileys/smiley%1.png").arg(picture, 2, 10, QLatin1Char('0'))));
        button->setToolTip(code);
        button->setProperty("code", code);
        connect(button, &QToolButton::clicked, this, [this, code] {
            hide();
            if (table_ != nullptr && table_->GroupBox1 != nullptr) {
                table_->GroupBox1->InsertSmiley(code);
            }
        });
        SpeedButtons[static_cast<std::size_t>(smiley.button - 1)] = button;
    }
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "QToolButton:hover, QToolButton:focus { border: 1px solid #e8b53a; background: #fff6d2; }"
        "QToolButton:pressed { background: #f2dc92; }"));

    if (table_ != nullptr && table_->GroupBox1 != nullptr) {
        table_->GroupBox1->showSmileyPicker = [this](const QRect& button) { showFor(button); };
    }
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

bool Form4::eventFilter(QObject* watched, QEvent* e) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button == nullptr || e->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, e);
    }
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        button->click();
        return true;
    }
    int rowStep = 0;
    int columnStep = 0;
    switch (key) {
        case Qt::Key_Left:
            columnStep = -1;
            break;
        case Qt::Key_Right:
            columnStep = 1;
            break;
        case Qt::Key_Up:
            rowStep = -1;
            break;
        case Qt::Key_Down:
            rowStep = 1;
            break;
        default:
            return QWidget::eventFilter(watched, e);
    }
    // The next button that way, passing over the empty places of the last row; none: stay.
    int row = button->property("row").toInt() + rowStep;
    int column = button->property("column").toInt() + columnStep;
    for (; row >= 0 && row < kGridSide && column >= 0 && column < kGridSide;
         row += rowStep, column += columnStep) {
        if (QToolButton* next = grid_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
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
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(card, QColor(0xFD, 0xFC, 0xF4));
    p.setPen(QPen(QColor(0x9A, 0x6A, 0x12), 1.5));
    p.drawPath(card);
}

}  // namespace zarn::ui
