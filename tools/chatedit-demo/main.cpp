// chatedit-demo: TChatEdit, the self-drawn chat display, in a window of its own. Type a line and
// press Enter; pick its colour from the list; smiley tokens such as :) ;) :D 8-| are drawn as
// pictures. The scroll bar beside the display moves through older lines.
//
//   chatedit-demo [SMILIES-FILE]    (default: the program's own sheet, :/chat/smilies.png)

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include "assets/Assets.h"
#include "ui/chat/ChatEdit1.h"

using zarn::chat::TChatEdit;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zarn::initAssets();
    const QStringList args = QCoreApplication::arguments();

    QWidget window;
    window.setWindowTitle(QStringLiteral("TChatEdit"));

    // The display and its bar share a plain holder: the bar places itself at the display's right.
    auto* holder = new QWidget;
    holder->setMinimumSize(440, 260);
    auto* display = new TChatEdit(holder);
    display->setGeometry(0, 0, 420, 260);
    display->SetBkColor(QColor(0xFD, 0xFC, 0xF4));
    display->SetTextColor1(QColor(0x10, 0x10, 0x10));
    display->SetTextColor2(QColor(0x00, 0x00, 0xC0));
    display->SetTextColor3(QColor(0x80, 0x00, 0x00));
    display->SetTextColor4(QColor(0x00, 0x70, 0x20));
    display->SetTextColor5(QColor(0x90, 0x90, 0x90));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    display->SetFont(font);
    display->setSmiliesFile(args.size() > 1 ? args.at(1) : QStringLiteral(":/chat/smilies.png"));
    auto* bar = new QScrollBar(holder);
    display->SetScrollBar(bar);
    display->Loaded();
    // Moving the bar moves the display: the owner's part of the bargain.
    QObject::connect(bar, &QScrollBar::valueChanged, display,
                     [display](int value) { display->SetPosition(static_cast<uint>(value) + 1); });

    auto* colour = new QComboBox;
    colour->addItems({QStringLiteral("1 black"), QStringLiteral("2 blue"), QStringLiteral("3 maroon"),
                      QStringLiteral("4 green"), QStringLiteral("5 grey")});
    auto* input = new QLineEdit;
    input->setPlaceholderText(QStringLiteral("Type a line, :) ;) :D B-) ... and press Enter"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    QObject::connect(input, &QLineEdit::returnPressed, display, [=] {
        if (!input->text().isEmpty()) {
            display->AddLine(QString::number(colour->currentIndex() + 1) + input->text());
            input->clear();
        }
    });
    QObject::connect(clear, &QPushButton::clicked, display, [display] { display->Clear(); });

    auto* row = new QHBoxLayout;
    row->addWidget(colour);
    row->addWidget(input, 1);
    row->addWidget(clear);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(holder, 1);
    column->addLayout(row);

    display->AddLines(
        {QStringLiteral("2Welcome to the chat display :)"),
         QStringLiteral("1Lines wrap at word boundaries when they are wider than the display, "
                        "and every piece keeps its colour ;)"),
         QStringLiteral("3Tokens: 8-| :-/ :O >:) 0:) :-& (:| 8-} :x X-( :(( :-B :-$ =P~ =D>"),
         QStringLiteral("4More: :\"> :> :)) =; [-( :-? :D :p B-) :| I-) :o) #-o ;)o :-* :-S /:) :( ;)"),
         QStringLiteral("5The newest line is at the bottom.")});
    window.resize(480, 340);
    window.show();
    return QApplication::exec();
}
