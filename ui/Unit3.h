#pragma once
// The lobby window (Form3): the table list, table creation and the friend list.

#include <QDialog>
#include <QPushButton>

namespace zarn::ui {

class Form1;

class Form3 final : public QDialog {
    Q_OBJECT
public:
    explicit Form3(Form1& table);

    QPushButton* BitBtn4 = nullptr;  // "Oyunu Kapat"

    /// "Oyunu Kapat": closes the connection and ends the program at once, without the question.
    void CloseProgram();

private:
    Form1& table_;
};

}  // namespace zarn::ui
