#pragma once
// The character picker (Form6): 55 picture buttons in 5 rows of 11 on the table's green.

#include <QToolButton>
#include <QWidget>

#include <array>

namespace zarn::ui {

class Form6 final : public QWidget {
    Q_OBJECT
public:
    explicit Form6(QWidget* table);

    /// SpeedButton1..SpeedButton55 (index 0..54).
    std::array<QToolButton*, 55> SpeedButtons{};

    /// Puts each button's picture on it (done once, at the table window's first activation).
    void loadPictures();
};

}  // namespace zarn::ui
