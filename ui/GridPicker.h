#pragma once
// The grid of picture buttons that the smiley picker (Form4) and the character picker (Form6)
// share: the buttons at their grid places, and the keyboard between them. The arrow keys move to
// the next button that way, passing over empty places; at the edge of the grid the focus stays.
// Enter chooses the focused button, as Space does.

#include <QObject>
#include <QSize>
#include <QToolButton>

#include <vector>

namespace zarn::ui {

/// Where the buttons stand: `size` square, `pitch` apart, `margin` in from the window's edge.
struct GridLayout {
    int size = 0;
    int pitch = 0;
    int margin = 0;
};

class GridPicker final : public QObject {
public:
    GridPicker(QWidget& window, GridLayout layout, int rows, int columns);

    /// A button named `name` at `row` and `column` (0-based), auto-raised and reached by Tab.
    QToolButton* addButton(const QString& name, int row, int column);
    /// The window size that holds the whole grid with its margins.
    QSize windowSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton*& at(int row, int column) {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }

    QWidget& window_;
    GridLayout layout_;
    int rows_;
    int columns_;
    std::vector<QToolButton*> cells_;  // row by row; null where no button stands
};

}  // namespace zarn::ui
