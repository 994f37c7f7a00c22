#pragma once
// Small helpers that place controls at design positions, as the windows are laid out.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include "app/ClientSettings.h"

namespace zarn::ui {

/// A label with its top-left corner at `at`, sized to its text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at);
/// A push button at `geometry`.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry);
/// A picture box at `geometry` showing the resource `picture` (empty when it is missing).
QLabel* makePicture(QWidget* parent, const QString& name, QRect geometry, const QString& picture);
/// Light text on the table's green for every label under `board`.
void styleBoardControls(QWidget* board);

/// Centres a top-level window on `screen`, or on the primary screen when none is given.
void centreOnScreen(QWidget& window, const QScreen* screen = nullptr);
/// Puts a window back where the user left it in the last run; false when nothing usable is stored.
/// Qt's restoreGeometry also moves a window whose screen has gone onto one that is there.
bool restoreWindowPlace(QWidget& window, const app::ClientSettings& settings, app::RememberedWindow which);
/// Keeps the window's place (and maximised state) for the next run.
void storeWindowPlace(const QWidget& window, app::ClientSettings& settings, app::RememberedWindow which);

}  // namespace zarn::ui
