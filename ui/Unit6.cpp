/*
 * Offers the characters as a grid of buttons and hands the chosen one to the session. The
 * constructor stores each button's character number in a property; loadPictures reads it to set
 * the icon, and Image17Click reads it to find the button to focus. loadPictures has to run before
 * the first showing, or the buttons come up without pictures. A choice, Escape and a loss of
 * activation all hide the window, but only a choice reaches the session.
 */
#include "ui/Unit6.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "chat/Characters.h"
#include "ui/BoardPictures.h"
#include "ui/GridPicker.h"

namespace zarn::ui {

Form6::Form6(app::Session& session, QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      session_(session) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Karakter Seçimi"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);
    auto* grid = new GridPicker(*this, {kButtonSize, kButtonPitch, kMargin}, kRows, kColumns);
    for (int k = 1; k <= chat::kCharacterCount; ++k) {
        // Buttons fill the rows from left to right: k = 11 lands in row 0, column 10, and k = 12
        // in row 1, column 0.
        QToolButton* button =
            grid->addButton(QStringLiteral("SpeedButton%1").arg(k), (k - 1) / kColumns, (k - 1) % kColumns);
        button->setIconSize(QSize(50, 50));
        const int character = chat::CharacterOfButton(k);
        button->setProperty("character", character);
        connect(button, &QToolButton::clicked, this, [this, character] { ChooseCharacter(character); });
        // chat::kCharacterCount has to match the array's 55 entries: more would write past its
        // end, fewer would leave null pointers that loadPictures dereferences.
        SpeedButtons[static_cast<std::size_t>(k - 1)] = button;
    }
    setFixedSize(grid->windowSize());
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "QToolButton:hover, QToolButton:focus {"
        "  border: 1px solid #ffe9a8; background: rgba(255, 255, 255, 40); }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 40); }"));
}

void Form6::loadPictures() {
    for (QToolButton* button : SpeedButtons) {
        const int character = button->property("character").toInt();
        button->setIcon(QIcon(characterPicture(character)));
        button->setToolTip(QString::number(character));
    }
}

void Form6::Image17Click(const QRect& pictureOnScreen) {
    if (session_.table().state().GameState <= 0) {
        return;
    }
    // Just above the user's picture, level with its left edge.
    const QPoint at = pictureOnScreen.topLeft();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // Before the first showing the frame is not known and frameGeometry() equals the bare window,
    // so the style's title bar height is added. Say the height is 300 and the bar 24: 324 is used
    // until a real frame is larger.
    const int outerHeight = std::max(frameGeometry().height(), height() + titleBar);
    QPoint topLeft(at.x(), at.y() - outerHeight);
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Only the top needs a limit, since the window ends where the picture begins. With too
        // little room above, it slides down over the picture.
        topLeft.setY(std::max(topLeft.y(), area.top()));
    }
    move(topLeft);
    show();
    raise();
    activateWindow();
    // The first button takes the focus when none carries the stored number.
    QToolButton* current = SpeedButtons[0];
    for (QToolButton* button : SpeedButtons) {
        if (button->property("character").toInt() == session_.settings().characterNumber()) {
            current = button;
        }
    }
    current->setFocus(Qt::PopupFocusReason);
}

void Form6::ChooseCharacter(int n) {
    session_.ChooseCharacter(n);
    hide();
}

// The visibility test skips the deactivation that follows the window's own hide().
bool Form6::event(QEvent* e) {
    // FormDeactivate: a click outside the picker closes it without a choice.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
    }
    return QWidget::event(e);
}

// A plain QWidget with dialog flags lacks QDialog's Escape handling, so it is done here.
void Form6::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace zarn::ui
