#include "ui/Unit6.h"

#include <QIcon>
#include <QPixmap>

#include "chat/Characters.h"

namespace zarn::ui {

Form6::Form6(QWidget* table)
    : QWidget(table, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Karakter Seçimi"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);
    for (int k = 1; k <= chat::kCharacterCount; ++k) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(k));
        button->setAutoRaise(true);
        button->setIconSize(QSize(50, 50));
        const int row = (k - 1) / 11;
        const int column = (k - 1) % 11;
        button->setGeometry(8 + 56 * column, 8 + 56 * row, 55, 55);
        button->setProperty("character", chat::CharacterOfButton(k));
        SpeedButtons[static_cast<std::size_t>(k - 1)] = button;
    }
    setFixedSize(8 + 56 * 11 + 7, 8 + 56 * 5 + 7);
}

void Form6::loadPictures() {
    for (QToolButton* button : SpeedButtons) {
        const int character = button->property("character").toInt();
        button->setIcon(QIcon(QPixmap(QStringLiteral(":/characters/character%1.png").arg(character, 2, 10, QLatin1Char('0')))));
    }
}

}  // namespace zarn::ui
