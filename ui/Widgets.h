#pragma once
// Small helpers that place controls at design positions, as the windows are laid out.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

namespace zarn::ui {

/// A label with its top-left corner at `at`, sized to its text.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at);
/// A push button at `geometry`.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry);
/// A picture box at `geometry` showing the resource `picture` (empty when it is missing).
QLabel* makePicture(QWidget* parent, const QString& name, QRect geometry, const QString& picture);
/// Light text on the table's green for every label under `board`.
void styleBoardControls(QWidget* board);

}  // namespace zarn::ui
