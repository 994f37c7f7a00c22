#include "ui/Unit5.h"

#include "ui/Widgets.h"

namespace zarn::ui {

Form5::Form5(QWidget* table)
    : QDialog(table, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Istaka"));
    setFixedSize(673, 284);
    Image1 = makePicture(this, QStringLiteral("Image1"), {24, 88, 623, 119}, QStringLiteral(":/board/rack.png"));
    Image2 = makePicture(this, QStringLiteral("Image2"), {312, 16, 40, 50}, QString());
    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("Tamam"), {299, 232, 75, 25});
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zarn::ui
