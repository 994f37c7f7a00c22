#pragma once
// The smiley picker (Form4): 33 smiley buttons in a borderless window above the others. A click
// chooses the button's code (the program writes it into the chat input); the picker closes
// whenever it loses the activation, so a click anywhere outside it closes it too. From the
// keyboard: the arrow keys move between the buttons as they stand in the grid, Enter or Space
// chooses, Escape closes.

#include <QToolButton>
#include <QWidget>

#include <array>

namespace zarn::ui {

class Form4 final : public QWidget {
    Q_OBJECT
public:
    /// A popup over `parent` (the table window).
    explicit Form4(QWidget* parent);

    static constexpr int kButtonSize = 33;
    static constexpr int kButtonPitch = 48;
    static constexpr int kMargin = 8;

    /// SpeedButton1..SpeedButton33 (index 0..32), each writing its own code.
    std::array<QToolButton*, 33> SpeedButtons{};

    /// Shows the picker above and to the left of the smiley button (its rectangle on screen), with
    /// the focus on the first button.
    void showFor(const QRect& buttonOnScreen);

signals:
    /// A smiley was chosen: its code.
    void smileyChosen(const QString& code);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    static constexpr int kGridSide = 6;  // the last row is not full
};

}  // namespace zarn::ui
