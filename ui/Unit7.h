#pragma once
// The vote window (Form7, "Oylama").

#include <QDialog>

namespace zarn::ui {

class Form7 final : public QDialog {
    Q_OBJECT
public:
    explicit Form7(QWidget* table);
};

}  // namespace zarn::ui
