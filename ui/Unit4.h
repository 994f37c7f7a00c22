#pragma once
// The smiley picker (Form4): a borderless window above the others that closes when deactivated.

#include <QWidget>

namespace zarn::ui {

class Form4 final : public QWidget {
    Q_OBJECT
public:
    explicit Form4(QWidget* table);

protected:
    bool event(QEvent* e) override;
};

}  // namespace zarn::ui
