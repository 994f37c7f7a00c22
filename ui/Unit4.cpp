#include "ui/Unit4.h"

#include <QEvent>

namespace zarn::ui {

Form4::Form4(QWidget* table) : QWidget(table, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(":-)"));
    resize(200, 180);
}

bool Form4::event(QEvent* e) {
    // FormDeactivate: the picker closes itself whenever it loses the activation.
    if (e->type() == QEvent::WindowDeactivate) {
        hide();
    }
    return QWidget::event(e);
}

}  // namespace zarn::ui
