#include "ui/Unit6.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "app/Text1254.h"
#include "chat/Characters.h"
#include "ui/Unit1.h"

namespace zarn::ui {

// The table window as the seat pictures see it.
class Form6::Host final : public chat::SeatPictureHost {
public:
    explicit Host(Form6& picker) : picker_(picker) {}

    void showSeatPicture(int relativeSeat, int character) override {
        QLabel* box = picker_.table_->SeatPictures[static_cast<std::size_t>(relativeSeat - 1)];
        box->clear();
        const QPixmap picture = characterPicture(character);
        if (!picture.isNull()) {
            box->setPixmap(picture);
            if (relativeSeat == 1) {
                box->resize(picture.size());  // Image17 sizes itself to its picture
            }
        }
    }
    std::string seatName(int relativeSeat) const override {
        return app::toWire(picker_.table_->NameLabels[static_cast<std::size_t>(relativeSeat - 1)]->text());
    }
    int gameState() const override { return picker_.table_->state().GameState; }
    bool sendCommand(const std::string& line) override {
        return picker_.sendCommand ? picker_.sendCommand(line) : false;
    }

private:
    Form6& picker_;
};

QPixmap Form6::characterPicture(int n) {
    if (!chat::isCharacterNumber(n)) {
        return {};
    }
    return QPixmap(QStringLiteral(":/characters/character%1.png").arg(n, 2, 10, QLatin1Char('0')));
}

Form6::Form6(Form1* table)
    : QWidget(table,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      table_(table) {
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
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        button->setIconSize(QSize(50, 50));
        const int row = (k - 1) / kColumns;
        const int column = (k - 1) % kColumns;
        button->setGeometry(kMargin + kButtonPitch * column, kMargin + kButtonPitch * row, kButtonSize,
                            kButtonSize);
        const int character = chat::CharacterOfButton(k);
        button->setProperty("character", character);
        connect(button, &QToolButton::clicked, this, [this, character] { ChooseCharacter(character); });
        SpeedButtons[static_cast<std::size_t>(k - 1)] = button;
    }
    setFixedSize(2 * kMargin + kButtonPitch * 10 + kButtonSize, 2 * kMargin + kButtonPitch * 4 + kButtonSize);
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 6px; background: transparent; }"
        "QToolButton:hover, QToolButton:focus {"
        "  border: 1px solid #ffe9a8; background: rgba(255, 255, 255, 40); }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 40); }"));

    if (table_ != nullptr) {
        sendCommand = [this](const std::string& line) {
            return table_->session().channel().sendCommand(line);
        };
        host_ = std::make_unique<Host>(*this);
        seatPictures_ = std::make_unique<chat::SeatPictures>(*host_, table_->settings());
        table_->handlers().add(*seatPictures_);
        QLabel* own = table_->SeatPictures[0];
        own->installEventFilter(this);
        own->setCursor(Qt::PointingHandCursor);
        own->setToolTip(QStringLiteral("Karakterinizi seçmek için tıklayın"));
    }
}

Form6::~Form6() = default;

void Form6::loadPictures() {
    for (QToolButton* button : SpeedButtons) {
        const int character = button->property("character").toInt();
        button->setIcon(QIcon(characterPicture(character)));
        button->setToolTip(QString::number(character));
    }
}

void Form6::Image17Click() {
    if (table_ == nullptr || table_->state().GameState <= 0) {
        return;
    }
    // Just above the user's picture, level with its left edge.
    const QLabel* own = table_->SeatPictures[0];
    const QPoint at = own->mapToGlobal(QPoint(0, 0));
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int outerHeight = std::max(frameGeometry().height(), height() + titleBar);
    QPoint topLeft(at.x(), at.y() - outerHeight);
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        topLeft.setY(std::max(topLeft.y(), area.top()));
    }
    move(topLeft);
    show();
    raise();
    activateWindow();
    QToolButton* current = SpeedButtons[0];
    for (QToolButton* button : SpeedButtons) {
        if (button->property("character").toInt() == table_->settings().characterNumber()) {
            current = button;
        }
    }
    current->setFocus(Qt::PopupFocusReason);
}

void Form6::ChooseCharacter(int n) {
    if (seatPictures_) {
        seatPictures_->ChooseCharacter(n);
    }
    hide();
}

bool Form6::event(QEvent* e) {
    // FormDeactivate: a click outside the picker closes it without a choice.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
    }
    return QWidget::event(e);
}

void Form6::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool Form6::eventFilter(QObject* watched, QEvent* e) {
    if (auto* button = qobject_cast<QToolButton*>(watched);
        button != nullptr && e->type() == QEvent::KeyPress) {
        const auto at = std::find(SpeedButtons.begin(), SpeedButtons.end(), button);
        const int index = static_cast<int>(at - SpeedButtons.begin());
        const int column = index % kColumns;
        int next = -1;
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                button->click();
                return true;
            case Qt::Key_Left:
                next = column > 0 ? index - 1 : -1;
                break;
            case Qt::Key_Right:
                next = column < kColumns - 1 ? index + 1 : -1;
                break;
            case Qt::Key_Up:
                next = index - kColumns;
                break;
            case Qt::Key_Down:
                next = index + kColumns;
                break;
            default:
                return QWidget::eventFilter(watched, e);
        }
        // At the edge of the grid the focus stays where it is.
        if (next >= 0 && next < static_cast<int>(SpeedButtons.size())) {
            SpeedButtons[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    if (table_ != nullptr && watched == table_->SeatPictures[0] && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Image17Click();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace zarn::ui
