/*
 * Creates named controls at fixed places and keeps window positions in the client settings. The
 * make functions give each control to its parent, which deletes it, so callers hold plain
 * pointers. storeWindowPlace writes the text that restoreWindowPlace decodes, and centreOnScreen
 * suits the case where the restore returns false.
 */
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace zarn::ui {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    // A label keeps its place when its text grows later.
    label->setMinimumWidth(label->width());
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Tab reaches the button, but a mouse click leaves the focus where it was; a window that wants
    // otherwise sets its own policy afterwards, as Form5 does.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* makePicture(QWidget* parent, const QString& name, QRect geometry, const QString& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // An empty name gives a null pixmap and so an empty box, which Form5 uses for its Image2.
    label->setPixmap(QPixmap(picture));
    label->setScaledContents(false);
    return label;
}

void styleBoardControls(QWidget* board) {
    // The sheet also covers child widgets added later, and replaces any sheet set on the board
    // before.
    board->setStyleSheet(QStringLiteral(
        "QLabel { color: #f4f1e6; font-family: Arial, 'Liberation Sans', sans-serif; font-size: 11px; }"
        "QCheckBox { color: #f4f1e6; font-size: 11px; }"
        "QGroupBox { color: #f4f1e6; font-weight: bold; border: 1px solid rgba(255,255,255,90);"
        "  border-radius: 4px; margin-top: 8px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
        "QTextBrowser, QLineEdit { background: #fbfaf4; color: #111; font-family: Arial, 'Liberation Sans', "
        "sans-serif;"
        "  font-size: 12px; }"));
}

void centreOnScreen(QWidget& window, const QScreen* screen) {
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        // Both centres are subtracted: on a 1920 by 1080 area, (959, 539) less (185, 67) puts a
        // 372 by 136 window at (774, 472). The title bar is not counted.
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
}

bool restoreWindowPlace(QWidget& window, const app::ClientSettings& settings, app::RememberedWindow which) {
    const std::string stored = settings.windowGeometry(which);
    // The geometry is binary and travels as Base64 text; restoreGeometry returns false for data it
    // cannot read.
    return !stored.empty() &&
           window.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(stored)));
}

void storeWindowPlace(const QWidget& window, app::ClientSettings& settings, app::RememberedWindow which) {
    settings.setWindowGeometry(which, window.saveGeometry().toBase64().toStdString());
}

}  // namespace zarn::ui
