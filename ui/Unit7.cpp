#include "ui/Unit7.h"

namespace zarn::ui {

Form7::Form7(QWidget* table) : QDialog(table) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Oylama"));
    setModal(true);
    setFixedSize(420, 300);
}

}  // namespace zarn::ui
