/*
 * Places square tool buttons on a grid and moves the keyboard focus between them. addButton
 * records each button in a table and keeps its row and column as properties on the button. The
 * event filter it installs reads those back to learn where a key press started, then searches the
 * table from there.
 */
#include "ui/GridPicker.h"

#include <QEvent>
#include <QKeyEvent>

namespace zarn::ui {

GridPicker::GridPicker(QWidget& window, GridLayout layout, int rows, int columns)
    : QObject(&window),
      window_(window),
      layout_(layout),
      rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns), nullptr) {}

QToolButton* GridPicker::addButton(const QString& name, int row, int column) {
    auto* button = new QToolButton(&window_);
    button->setObjectName(name);
    button->setGeometry(layout_.margin + column * layout_.pitch, layout_.margin + row * layout_.pitch,
                        layout_.size, layout_.size);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty("row", row);
    button->setProperty("column", column);
    button->installEventFilter(this);
    // at() checks no range, so row and column must lie inside the grid given to the constructor.
    at(row, column) = button;
    return button;
}

// With margin 8, pitch 30, size 24 and 5 columns, the width is 16 + 4 * 30 + 24 = 160.
QSize GridPicker::windowSize() const {
    return {2 * layout_.margin + (columns_ - 1) * layout_.pitch + layout_.size,
            2 * layout_.margin + (rows_ - 1) * layout_.pitch + layout_.size};
}

bool GridPicker::eventFilter(QObject* watched, QEvent* e) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button == nullptr || e->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, e);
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
            return QObject::eventFilter(watched, e);
    }
    // The search starts one step away, so the focused button never finds itself.
    int row = button->property("row").toInt() + rowStep;
    int column = button->property("column").toInt() + columnStep;
    for (; row >= 0 && row < rows_ && column >= 0 && column < columns_;
         row += rowStep, column += columnStep) {
        if (QToolButton* next = at(row, column)) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // The arrow is consumed even when no button was found, which keeps Qt's own arrow handling in
    // buttons from moving the focus elsewhere.
    return true;
}

}  // namespace zarn::ui
