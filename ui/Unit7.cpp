/*
 * Collects the kind of vote and a player, and lets chat::startVote decide what follows.
 * BitBtn1Click opens the window or refuses, showEvent refills the player list, and ComboBox1Change
 * enables that list for the one kind that needs it. Button1Click passes both choices on and
 * carries out the answer, which may hold a command, a message and a request to close.
 */
#include "ui/Unit7.h"

#include "chat/Voting.h"
#include "platform/Text1254.h"
#include "ui/Widgets.h"

namespace zarn::ui {

Form7::Form7(app::Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Oylama"));
    setModal(true);
    setFixedSize(372, 136);

    Label1 = new QLabel(QStringLiteral("Oylama Türü:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 18, 86, 24);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(104, 18, 252, 24);
    // Button1Click casts the index straight to chat::VoteKind, so the order of these entries must
    // follow that enum, with the prompt at 0.
    ComboBox1->addItems({QStringLiteral("Seçiniz..."), QStringLiteral("Puan dağılımı yaparak oyuncuyu at."),
                         QStringLiteral("Oyunu iptal et."), QStringLiteral("Eşler değişsin.")});
    ComboBox1->setCurrentIndex(0);
    Label2 = new QLabel(QStringLiteral("Oyuncu:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 52, 86, 24);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(104, 52, 252, 24);
    // Set by hand, because the change signal is connected only further down and the
    // setCurrentIndex above does not reach ComboBox1Change.
    ComboBox2->setEnabled(false);
    Label1->setBuddy(ComboBox1);
    Label2->setBuddy(ComboBox2);

    Button1 = new QPushButton(QStringLiteral("Oylamayı &Başlat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(104, 94, 136, 28);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("İ&ptal"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(248, 94, 108, 28);

    // Keyboard: Tab runs top to bottom, then left to right; Enter starts the vote (Button1 is the
    // default button) and Escape closes the window, as in any dialog.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Button1);
    setTabOrder(Button1, Button2);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBox1Change(index); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

void Form7::BitBtn1Click() {
    // Only -1 is refused; any other state opens the window.
    if (session_.table().state().GameState == -1) {
        session_.prompts().showMessage(chat::kVoteNeedsGameText);
        return;
    }
    // Modal over the program, without a nested event loop.
    show();
    raise();
    activateWindow();
}

void Form7::showEvent(QShowEvent* e) {
    // FormShow: the four players in seat order, none chosen; the kind stays as chosen last time.
    ComboBox2->clear();
    for (const std::string& name : session_.table().state().SeatNames) {
        ComboBox2->addItem(platform::fromWire(name));
    }
    // QComboBox selects the first entry added to an empty list, so the selection is cleared after
    // filling. Otherwise the first seat would count as chosen.
    ComboBox2->setCurrentIndex(-1);
    QDialog::showEvent(e);
    centreOnScreen(*this, parentWidget() != nullptr ? parentWidget()->screen() : nullptr);
    ComboBox1->setFocus(Qt::OtherFocusReason);
}

void Form7::ComboBox1Change(int index) {
    // Disabling the list keeps its selection, so Button1Click still passes on a player picked
    // earlier, whatever the kind is now.
    ComboBox2->setEnabled(index == static_cast<int>(chat::VoteKind::Expel));
}

void Form7::Button1Click() {
    // Without a selection the player stays empty, which startVote can tell from a name. The name
    // is turned back into the wire encoding that showEvent decoded.
    std::optional<std::string> player;
    if (ComboBox2->currentIndex() >= 0) {
        player = platform::toWire(ComboBox2->currentText());
    }
    const chat::VoteStart start =
        chat::startVote(static_cast<chat::VoteKind>(ComboBox1->currentIndex()), player);
    // The three results are handled independently: a message without closeWindow leaves the window
    // open, so the user can change the choice and try again.
    if (start.command) {
        session_.sendCommand(*start.command);
    }
    if (!start.message.empty()) {
        session_.prompts().showMessage(start.message);
    }
    if (start.closeWindow) {
        accept();
    }
}

}  // namespace zarn::ui
