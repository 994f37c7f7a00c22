#pragma once
// The vote window (Form7, "Oylama"): the kind of vote and, to expel a player, which one. It is
// opened by the table window's "Oylama..." button (BitBtn1) while the user is in a game. The votes
// the server puts to the table are answered by the session.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/Session.h"

namespace zarn::ui {

class Form7 final : public QDialog {
    Q_OBJECT
public:
    /// The vote window of `session`'s table, modal over `parent` (the table window).
    Form7(app::Session& session, QWidget* parent);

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

protected:
    void showEvent(QShowEvent* e) override;

private:
    app::Session& session_;
};

}  // namespace zarn::ui
