#pragma once
// "Nasıl Oynanır": a short window that shows, with the board's own pictures, where a tile is
// dragged to draw, take, throw, finish and show the indicator. F1 opens it; it opens by itself
// once, the first time the player sits at a table.

#include <QDialog>
#include <QLabel>

#include <vector>

namespace zarn::ui {

class HowToPlay final : public QDialog {
    Q_OBJECT
public:
    explicit HowToPlay(QWidget* parent);

    /// One step: its picture (a tile, an arrow, the place it goes) and its text.
    struct Step {
        QLabel* picture = nullptr;
        QLabel* text = nullptr;
    };
    std::vector<Step> Steps;
};

}  // namespace zarn::ui
