// The lobby window offscreen over a scripted connection: its controls, listing, filtering,
// joining and creating, the friend list with its menu, and the real message and input boxes.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>

#include <algorithm>

#include "ui/WindowFixture.h"
#include "support/Wait.h"
#include "ui/QtPorts.h"
#include "ui/Unit3.h"

namespace {

using zarn::ui::Form3;

// Works the lobby dialog as a user would and checks both ends: the widgets and the exact text
// handed to a scripted transport. A test usually clicks, compares written() with the expected
// request, then plays the server with transport.receive() and looks at the lists, the dialog or
// the table window's labels. written() also takes the text away, so each check sees just what was
// sent since the last one. A request needs its answer before the next, because the buttons stay
// disabled while one is pending.
QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

class LobbyWindowTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the lobby already exists when the connection
    // opens.
    LobbyWindowTest() { w.connect(); }
    void open() {
        lobby.show();
        QApplication::processEvents();
    }
    std::string written() { return w.transport.takeWritten(); }
    // Drops the list request itself, so that a test's next written() starts empty. The reply
    // should end in a line feed; without one the list appears only after the channel's quiet time.
    void listTables(const std::string& reply) {
        lobby.BitBtn1->click();
        written();
        w.transport.receive(reply);
    }
    // The event goes to the viewport because the point is in viewport coordinates, the same ones
    // that visualItemRect() returns.
    void rightClick(QListWidget* list, QPoint at) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
    }

    zarn::testing::TableWindow w;
    // Takes the session and the table window from w, so w must be declared first.
    Form3 lobby{w.session, &w.table};
};

TEST_F(LobbyWindowTest, AsDesigned) {
    EXPECT_EQ(lobby.windowTitle(), QStringLiteral("Zarn Okey - Masaya Katıl Veya Arkadaşlarına Gözat"));
    EXPECT_EQ(lobby.size(), QSize(624, 663));
    // The five kinds from top to bottom.
    std::vector<QRadioButton*> kinds{lobby.RadioButton1, lobby.RadioButton2, lobby.RadioButton7,
                                     lobby.RadioButton3, lobby.RadioButton6};
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end(), [](auto* a, auto* b) { return a->y() < b->y(); }));
    EXPECT_EQ(lobby.RadioButton1->text(), QStringLiteral("Oyuncu katılımı bekleyenleri listele"));
    EXPECT_EQ(lobby.RadioButton2->text(), QStringLiteral("Sadece 4. bekleyenleri listele"));
    EXPECT_EQ(lobby.RadioButton7->text(), QStringLiteral("Sadece 2 oyuncu bekleyenleri listele"));
    EXPECT_EQ(lobby.RadioButton3->text(), QStringLiteral("Tümünü listele"));
    EXPECT_EQ(lobby.RadioButton6->text(), QStringLiteral("Sadece \"Gold Üye\" masalarını listele"));
    EXPECT_TRUE(lobby.RadioButton1->isChecked());
    EXPECT_TRUE(lobby.CheckBox5->isChecked());
    EXPECT_EQ(lobby.Edit4->maxLength(), 23);
    // The creation form's initial values.
    EXPECT_EQ(lobby.ComboBox2->currentText(), QStringLiteral("7"));
    EXPECT_EQ(lobby.ComboBox1->currentText(), QStringLiteral("Puanlı"));
    for (QCheckBox* box : {lobby.CheckBox2, lobby.CheckBox4, lobby.CheckBox3, lobby.CheckBox1}) {
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_FALSE(lobby.Edit2->isEnabled());
    EXPECT_EQ(lobby.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(lobby.RadioButton4->isChecked());
    EXPECT_EQ(lobby.PopupMenu1->defaultAction(), lobby.MasasnaOtur1);
}

TEST_F(LobbyWindowTest, ListeleStandsBesideTheChosenKindAndSendsItsDigit) {
    EXPECT_EQ(lobby.BitBtn1->y(), lobby.RadioButton1->y() - 5);
    struct Case {
        QRadioButton* kind;
        const char* line;
    };
    for (const Case& c : {Case{lobby.RadioButton7, "l 51\n"}, Case{lobby.RadioButton6, "l 41\n"},
                          Case{lobby.RadioButton3, "l 31\n"}, Case{lobby.RadioButton2, "l 21\n"}}) {
        c.kind->click();
        EXPECT_EQ(lobby.BitBtn1->y(), c.kind->y() - 5);
        lobby.BitBtn1->click();
        EXPECT_EQ(written(), c.line);
        // An empty line is a complete answer with no tables. It enables the button again; a click
        // on a disabled one would send nothing in the next round.
        w.transport.receive("\n");
    }
    // RadioButton2 is still chosen from the last round, so the first digit stays 2. The second
    // digit follows this box: "l 21" while ticked, "l 20" once unticked.
    lobby.CheckBox5->click();
    lobby.BitBtn1->click();
    EXPECT_EQ(written(), "l 20\n");
}

TEST_F(LobbyWindowTest, TheListButtonsWaitForTheAnswer) {
    lobby.BitBtn1->click();
    EXPECT_EQ(written(), "l 11\n");
    for (QPushButton* b : {lobby.BitBtn1, lobby.BitBtn2, lobby.BitBtn5}) {
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    // Spaces and line feeds both separate names, and the list is sorted: masa2 arrives first but
    // is shown second.
    w.transport.receive("masa2 Masa1\nmasa3\n");
    EXPECT_EQ(items(lobby.ListBox1), (QStringList{"Masa1", "masa2", "masa3"}));
    for (QPushButton* b : {lobby.BitBtn1, lobby.BitBtn2, lobby.BitBtn5}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
}

TEST_F(LobbyWindowTest, AListWithoutAFinalLineFeedShowsAfterAQuietPause) {
    open();
    // A server that ends its reply without a line feed, and one whose reply TCP splits.
    const struct {
        // In the first case the last name has no line feed and must not be lost. In the second,
        // "ma" and "sa2" have to be joined into masa2 instead of becoming two tables.
        std::vector<std::string> pieces;
        QStringList tables;
    } servers[] = {
        {{"masa1 masa2\nmasa3"}, {"masa1", "masa2", "masa3"}},
        {{"masa1 ma", "sa2\nmasa3\n"}, {"masa1", "masa2", "masa3"}},
    };
    for (const auto& server : servers) {
        lobby.BitBtn1->click();
        written();
        for (const std::string& piece : server.pieces) {
            w.transport.receive(piece);
            w.clock.now += 20;  // the pieces come close together
        }
        // The clock is a fake, so this step alone makes the quiet time pass. The event loop still
        // has to run before the list can change, hence waitUntil().
        w.clock.now += zarn::net::Channel::kQuietMs;
        EXPECT_TRUE(zarn::testing::waitUntil([&] { return items(lobby.ListBox1) == server.tables; }))
            << items(lobby.ListBox1).join(QLatin1Char(',')).toStdString();
        for (QPushButton* b : {lobby.BitBtn1, lobby.BitBtn2, lobby.BitBtn5}) {
            EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        }
    }
}

TEST_F(LobbyWindowTest, EnterInTheFilterBoxNarrowsTheList) {
    listTables("ankara istanbul izmir\n");
    // The Turkish capital İ becomes a plain i. Of the three names izmir alone contains "iz";
    // istanbul shares just the first letter and drops out.
    zarn::testing::typeText(lobby.Edit4, QStringLiteral("İZ"));
    QTest::keyClick(lobby.Edit4, Qt::Key_Return);
    EXPECT_EQ(lobby.Edit4->text(), QStringLiteral("iz"));
    EXPECT_EQ(items(lobby.ListBox1), QStringList{"izmir"});
}

TEST_F(LobbyWindowTest, JoiningTheSelectedTableHandsOverToTheTableWindow) {
    open();
    listTables("masa1 masa2\n");
    lobby.BitBtn4->click();
    EXPECT_TRUE(written().empty());  // nothing selected

    lobby.ListBox1->setCurrentRow(0);
    lobby.BitBtn4->click();
    // The star stands where a password would go; compare "g masa gizli 1311 0" in the creation
    // test below.
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
    w.transport.receive("g 1 11 ali(1500) veli(1600)\n");
    EXPECT_FALSE(lobby.isVisible());
    EXPECT_EQ(lobby.result(), QDialog::Accepted);
    EXPECT_TRUE(lobby.AllowLobbyClose());
    // The reply does not repeat the table's name, so this label can only come from the name that
    // was asked for.
    EXPECT_EQ(w.table.Label2->text(), QStringLiteral("masa1"));
    EXPECT_EQ(w.table.Label21->text(), QStringLiteral("Eşli"));
    EXPECT_EQ(w.table.Label23->text(), QStringLiteral("11"));
}

TEST_F(LobbyWindowTest, ADoubleClickJoinsToo) {
    listTables("masa1\n");
    const QListWidgetItem* item = lobby.ListBox1->item(0);
    const QPoint at = lobby.ListBox1->visualItemRect(item).center();
    QTest::mouseClick(lobby.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(lobby.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The sequence contains several presses on the line, yet exactly one request may go out.
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
}

TEST_F(LobbyWindowTest, TheCloseBoxDoesNothingUntilATableIsEntered) {
    open();
    // close() and Escape reach a QDialog by different routes, a close event and reject(), so both
    // have to be held back.
    lobby.close();
    EXPECT_TRUE(lobby.isVisible());
    QTest::keyClick(&lobby, Qt::Key_Escape);
    EXPECT_TRUE(lobby.isVisible());
    EXPECT_FALSE(lobby.AllowLobbyClose());
}

TEST_F(LobbyWindowTest, CreatingShowsTheNormalizedTextsAndTheRefusal) {
    open();
    zarn::testing::typeText(lobby.Edit1, QStringLiteral("ÇAY EVİ"));
    lobby.BitBtn2->click();
    EXPECT_EQ(lobby.Edit1->text(), QStringLiteral("cay evi"));
    // Normalizing turns Ç into c and İ into i but leaves the space, and the name is refused with
    // nothing sent. The box already shows the normalized text by then.
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Masa adı geçersiz karakterler içeriyor!"});
    EXPECT_TRUE(written().empty());

    lobby.CheckBox4->click();
    lobby.BitBtn2->click();
    // The name is still the refused one, yet the latest message concerns the points, and the focus
    // moves to the box to correct.
    EXPECT_EQ(w.prompts.messages.back(), "Belirttiğiniz puanda bir yanlışlık var. Lütfen, gözden geçirin.");
    EXPECT_TRUE(lobby.Edit5->hasFocus());
}

TEST_F(LobbyWindowTest, CreatingSendsTheOptionsAndSitsDown) {
    open();
    zarn::testing::typeText(lobby.Edit1, QStringLiteral("Masa"));
    lobby.ComboBox1->setCurrentIndex(1);
    lobby.ComboBox2->setCurrentIndex(3);
    lobby.CheckBox2->click();
    lobby.CheckBox3->click();
    lobby.CheckBox1->click();
    EXPECT_TRUE(lobby.Edit2->isEnabled());
    EXPECT_TRUE(lobby.Label6->isEnabled());
    zarn::testing::typeText(lobby.Edit2, QStringLiteral("GİZLİ"));
    // Typed in another case than Edit2; both come down to "gizli", so the creation goes ahead.
    zarn::testing::typeText(lobby.Edit3, QStringLiteral("gizli"));
    lobby.BitBtn2->click();
    // The 3 is the row chosen in ComboBox2. The three ones come from row 1 of ComboBox1 and from
    // the ticked CheckBox2 and CheckBox3. CheckBox1 puts the password in place of the star.
    EXPECT_EQ(written(), "g masa gizli 1311 0\n");
    w.transport.receive("g 1 21 ben(1500)\n");
    EXPECT_FALSE(lobby.isVisible());
    EXPECT_EQ(w.table.Label2->text(), QStringLiteral("masa"));

    lobby.CheckBox1->click();  // the switch only disables the boxes
    EXPECT_FALSE(lobby.Edit2->isEnabled());
    EXPECT_FALSE(lobby.Label5->isEnabled());
    EXPECT_EQ(lobby.Edit2->text(), QStringLiteral("gizli"));
}

TEST_F(LobbyWindowTest, TheFriendMenuOpensOverALineOnly) {
    open();
    lobby.BitBtn5->click();
    EXPECT_EQ(written(), "h 1\n");
    // The brackets hold the table a friend sits at; empty ones mean no table.
    w.transport.receive("ali[masa1] veli[]\n");
    EXPECT_EQ(items(lobby.ListBox2), (QStringList{"ali[masa1]", "veli[]"}));

    // Five pixels above the viewport's lower edge lies well below the two lines, so no item is
    // hit.
    rightClick(lobby.ListBox2, {5, lobby.ListBox2->viewport()->height() - 5});
    EXPECT_FALSE(lobby.PopupMenu1->isVisible());

    rightClick(lobby.ListBox2, lobby.ListBox2->visualItemRect(lobby.ListBox2->item(1)).center());
    EXPECT_TRUE(lobby.PopupMenu1->isVisible());
    // The right click also moves the selection to the line under the pointer, since the menu's
    // actions work on the current row.
    EXPECT_EQ(lobby.ListBox2->currentRow(), 1);
    lobby.PopupMenu1->hide();

    // Queued beforehand, because the question is asked while the action is still running.
    w.prompts.yesNoAnswers = {true};
    lobby.ArkadaListemdenSil1->trigger();
    EXPECT_EQ(written(), "f - veli\n");
    lobby.MasasnaOtur1->trigger();
    // The removal has been requested but the line is still selected, so this acts on "veli[]" and
    // ends in a message instead of a join request.
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Bu kullanıcı hiçbir masada değil!"});

    lobby.ListBox2->setCurrentRow(0);
    lobby.ProfiliniGster1->trigger();
    EXPECT_EQ(w.browser.opened, std::vector<std::string>{"http://localhost/bilgi.php?b=ali"});
    w.transport.receive("f 1 ok\n");  // the answer to the removal releases the pacing
    lobby.MasasnaOtur1->trigger();
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
}

TEST_F(LobbyWindowTest, FriendRequestsAreAskedFromTheTableWindowsLines) {
    // The answer must be waiting before the line arrives, as the question is put while it is being
    // handled.
    w.prompts.yesNoAnswers = {true};
    w.transport.receive("f 0 ayse\n");
    EXPECT_EQ(w.prompts.questions,
              std::vector<std::string>{
                  "Onaylayınız|\"ayse\" sizi arkadaş listesine eklemek istiyor. Kabul ediyor musunuz?"});
    EXPECT_EQ(written(), "f y ayse\n");
}

TEST_F(LobbyWindowTest, TheTableWindowsFriendOperations) {
    // The session must know its own name before it can recognise a request to befriend oneself.
    w.logIn("ben");
    w.session.friends().AddFriend("ben");
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Kendinizi arkadaş listenize ekleyemezsiniz."});
    w.session.friends().ShowProfile("ali");
    EXPECT_EQ(w.browser.opened, std::vector<std::string>{"http://localhost/bilgi.php?b=ali"});
}

// The real boxes, window-modal and never blocking: the password prompt of a join and a refusal.
TEST(LobbyRealPrompts, ThePasswordPromptAndARefusal) {
    // TableWindow needs the prompts when it is built, so they come first without a parent and get
    // the table window as soon as it exists. This order also lets them outlive w.
    zarn::ui::QtPrompts prompts(nullptr);
    zarn::testing::TableWindow w(&prompts);
    prompts.setParentWidget(&w.table);
    Form3 lobby(w.session, &w.table);
    w.connect();
    w.table.show();
    lobby.show();
    QApplication::processEvents();

    ASSERT_TRUE(w.session.lobby().JoinTable("masa1"));
    EXPECT_EQ(w.transport.takeWritten(), "g masa1 * 0000 0\n");
    w.transport.receive("0\n");
    // The boxes are children of the table window set above, which is why the search starts there.
    auto* dialog = w.table.findChild<QInputDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Parola"));
    EXPECT_EQ(dialog->labelText(),
              QStringLiteral("Bu masaya oturmak için parola gerekiyor. Eğer biliyorsanız parolayı yazınız."));
    auto* input = dialog->findChild<QLineEdit*>();
    ASSERT_NE(input, nullptr);
    zarn::testing::typeText(input, QStringLiteral("Şifre"));
    QTest::keyClick(input, Qt::Key_Return);
    QApplication::processEvents();
    // 0xDE is Ş in Windows-1254. The capital survives: a password typed for joining is sent as
    // entered, unlike the one in the creation form.
    EXPECT_EQ(w.transport.takeWritten(), "g masa1 \xDEifre 0000 0\n");

    w.transport.receive("2\n");
    auto* box = w.table.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Bu masaya girebilmek için yeterli puana sahip değilsiniz."));
    EXPECT_TRUE(box->isVisible());
    box->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    // processEvents() does not carry out deferred deletions, so they are flushed by hand;
    // otherwise the closed box would still be found as a child.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.table.findChild<QMessageBox*>(), nullptr);
    EXPECT_TRUE(lobby.isVisible());
    EXPECT_FALSE(w.session.lobby().busy());
}

// A suite of its own, registered last: the program-wide exit that "Oyunu Kapat" asks for would end
// any event loop that a later test of the same process started.
class LobbyExitTest : public LobbyWindowTest {};

TEST_F(LobbyExitTest, OyunuKapatEndsTheConnection) {
    open();
    lobby.BitBtn3->click();
    // Here the dialog goes away although no table was entered, which the close box and Escape
    // cannot achieve.
    EXPECT_FALSE(lobby.isVisible());
    EXPECT_TRUE(w.session.channel().shuttingDown());
}

}  // namespace
