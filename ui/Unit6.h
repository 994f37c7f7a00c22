#pragma once
// The character picker (Form6, "Karakter Seçimi"): 55 picture buttons in 5 rows of 11 on the
// table's green, opened by a click on the user's own seat picture (Image17) during a game. The
// choice goes to the session, which shows it beside the user's seat, stores it and announces it.
// From the keyboard: the arrow keys move between the buttons, Enter or Space chooses, Escape
// closes without a choice.

#include <QToolButton>
#include <QWidget>

#include <array>

#include "app/Session.h"

namespace zarn::ui {

class Form6 final : public QWidget {
    Q_OBJECT
public:
    /// The picker of `session`'s character, over `parent` (the table window).
    Form6(app::Session& session, QWidget* parent);

    static constexpr int kButtonSize = 55;
    static constexpr int kButtonPitch = 56;
    static constexpr int kMargin = 8;

    /// SpeedButton1..SpeedButton55 (index 0..54).
    std::array<QToolButton*, 55> SpeedButtons{};

    /// Puts each button's picture on it (done once, at the table window's first activation).
    void loadPictures();

    /// Image17Click: shows the picker just above the user's picture (its place on the screen)
    /// while the user is in a game, with the focus on the button of the character chosen now.
    void Image17Click(const QRect& pictureOnScreen = QRect());
    /// ChooseCharacter: the user's picture, the setting "a" and "v n"; the picker closes.
    void ChooseCharacter(int n);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    static constexpr int kColumns = 11;
    static constexpr int kRows = 5;

    app::Session& session_;
};

}  // namespace zarn::ui
