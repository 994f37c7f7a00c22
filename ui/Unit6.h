#pragma once
// The character picker (Form6, "Karakter Seçimi"): 55 picture buttons in 5 rows of 11 on the
// table's green, opened by a click on the user's own seat picture (Image17) during a game. It also
// keeps the four seat pictures: the user's choice and the characters the server announces.
// From the keyboard: the arrow keys move between the buttons, Enter or Space chooses, Escape
// closes without a choice.

#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "chat/SeatPictures.h"

namespace zarn::ui {

class Form1;

class Form6 final : public QWidget {
    Q_OBJECT
public:
    /// Binds itself to the table window's seat pictures and adds its handler of "v" and "k" lines.
    explicit Form6(Form1* table);
    ~Form6() override;

    static constexpr int kButtonSize = 55;
    static constexpr int kButtonPitch = 56;
    static constexpr int kMargin = 8;

    /// SpeedButton1..SpeedButton55 (index 0..54).
    std::array<QToolButton*, 55> SpeedButtons{};

    /// Puts each button's picture on it (done once, at the table window's first activation).
    void loadPictures();

    /// Image17Click: shows the picker just above the user's picture while the user is in a game,
    /// with the focus on the button of the character chosen now.
    void Image17Click();
    /// ChooseCharacter: the user's picture, the setting "a" and "v n"; the picker closes.
    void ChooseCharacter(int n);

    chat::SeatPictures& seatPictures() { return *seatPictures_; }

    /// SendCommand; by default the table window's connection. Tests record here.
    std::function<bool(const std::string& line)> sendCommand;

    /// Character picture n (0..54) as the seat boxes and buttons show it; null outside the range.
    static QPixmap characterPicture(int n);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    static constexpr int kColumns = 11;
    class Host;

    Form1* table_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<chat::SeatPictures> seatPictures_;
};

}  // namespace zarn::ui
