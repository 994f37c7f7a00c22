#include "ui/Unit3.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "ui/Unit1.h"
#include "ui/Widgets.h"

namespace zarn::ui {

Form3::Form3(Form1& table) : QDialog(&table), table_(table) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Zarn Okey - Masaya Katıl Veya Arkadaşlarına Gözat"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(624, 663);
    setStyleSheet(QStringLiteral("QDialog { background: #87ceeb; }"));
    BitBtn4 = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("Oyunu Kapat"), {496, 624, 113, 25});
    connect(BitBtn4, &QPushButton::clicked, this, &Form3::CloseProgram);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Form3::CloseProgram() {
    table_.session().channel().shutDown();
    QDialog::reject();
    QApplication::exit(0);
}

}  // namespace zarn::ui
