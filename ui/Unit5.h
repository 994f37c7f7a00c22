#pragma once
// The partner rack window (Form5, "Istaka"): one rack, shown on top until "Tamam".

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace zarn::ui {

class Form5 final : public QDialog {
    Q_OBJECT
public:
    explicit Form5(QWidget* table);

    QLabel* Image1 = nullptr;        // the rack picture
    QLabel* Image2 = nullptr;        // the finishing tile's spot
    QPushButton* Button1 = nullptr;  // "Tamam"
};

}  // namespace zarn::ui
