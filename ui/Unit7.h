#pragma once
// The vote window (Form7, "Oylama"): the kind of vote and, to expel a player, which one. It is
// opened by the table window's "Oylama..." button (BitBtn1) while the user is in a game, and it
// keeps the handler that answers the votes the server puts to the table.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "chat/Voting.h"

namespace zarn::ui {

class Form1;

class Form7 final : public QDialog {
    Q_OBJECT
public:
    /// Binds itself to the table window's BitBtn1 and adds its handler of "u" lines.
    explicit Form7(Form1* table);
    ~Form7() override;

    QLabel* Label1 = nullptr;        // "Oylama Türü:"
    QComboBox* ComboBox1 = nullptr;  // the vote kinds
    QLabel* Label2 = nullptr;        // "Oyuncu:"
    QComboBox* ComboBox2 = nullptr;  // the four players
    QPushButton* Button1 = nullptr;  // "Oylamayı &Başlat"
    QPushButton* Button2 = nullptr;  // "İ&ptal"

    /// "Oylama...": the window, modal, while the user is in a game; otherwise the refusal box.
    void BitBtn1Click();
    void Button1Click();
    void ComboBox1Change(int index);

    chat::VoteHandler& voteHandler() { return *votes_; }

    /// SendCommand; by default the table window's connection. Tests record here.
    std::function<bool(const std::string& line)> sendCommand;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Form1* table_;
    std::unique_ptr<chat::VoteHandler> votes_;
};

}  // namespace zarn::ui
