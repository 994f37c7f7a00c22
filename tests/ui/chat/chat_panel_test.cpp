// The chat side of the table window: the chat panel, the smiley picker, the character picker and
// the vote window, over the session of a user logged in on a scripted connection. What goes out is
// read on the wire; the states come from the server's lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "assets/Assets.h"
#include "net/Cp1254.h"
#include "platform/Text1254.h"
#include "support/ClientFixture.h"
#include "ui/BoardPictures.h"
#include "ui/ChatPanel.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"
#include "ui/WindowLinks.h"

namespace zarn::ui {
namespace {

using text::wire;

// Puts the table window, both pickers and the vote window on one session logged in as "me". Tests
// drive them by widget events and by server lines through receive(), then compare sent(), the
// recorded prompts and the opened addresses.
class ChatPanelTest : public ::testing::Test, public testing::ClientFixture {
protected:
    // Runs once before the first fixture is constructed, so the pictures are ready when the
    // windows, which are members, get built.
    static void SetUpTestSuite() { initAssets(); }

    // The windows are members and so exist before this body runs: the login reaches a table window
    // that is already there. Linking comes last and joins the buttons of the table to the three
    // small windows.
    ChatPanelTest() {
        logIn("me");
        session.addObserver(attention);
        linkTableWindows(table, &smileys, &characters, &votes);
    }
    // The observer is a member and dies before the session in the base class, so it has to be
    // taken off the session here.
    ~ChatPanelTest() override { session.removeObserver(attention); }

    /// The lines written to the server so far, one entry each (with its line feed).
    const std::vector<std::string>& sent() {
        // Taking the bytes empties the transport, so they are added to `sentLines`, and the result
        // covers the whole test so far, not just the time since the last call. That is why tests
        // look at back() or at the total size after a second action.
        const std::string bytes = transport.takeWritten();
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t end = bytes.find('\n', at);
            // Bytes after the last line feed still become an entry, without a line feed, so an
            // unfinished line shows up as a mismatch instead of vanishing.
            const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
            sentLines.push_back(bytes.substr(at, next - at));
            at = next;
        }
        return sentLines;
    }
    void receive(const std::string& lines) { transport.receive(lines); }
    /// Seated at `seat` of a game with these four players (by absolute seat).
    void seatedInAGame(int seat, const std::string& names = "me ali veli can") {
        // Callers keep `seat` equal to the user's place in `names`, counted from 1: seat 2 goes
        // with "ali me veli can".
        receive("o " + std::to_string(seat) + " 030\nk " + names + " 1500 1600 1700 1800 0 0 0 0\n");
    }

    ChatPanel& panel() { return *table.GroupBox1; }

    // Types `utf8` into Edit1 one character at a time, then presses Enter.
    void type(const QString& text) {
        for (const QChar c : text) {
            // The key code is 0 and the character travels in the event's text, which lets letters
            // such as ş and ı through without a key of their own.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(panel().Edit1, &press);
        }
    }
    void enter(const QString& text) {
        type(text);
        QTest::keyClick(panel().Edit1, Qt::Key_Return);
    }
    QString lastParagraph() { return panel().rve1->document()->lastBlock().text(); }

    void rightClick(QWidget* viewport, QPoint at) {
        // The press alone is sent, because the list's menu opens on it and not on the release. The
        // point is in the viewport's coordinates, so the viewport must be the receiver.
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }

    // Counts how often the session asks for the window to be brought forward.
    struct Attention final : app::SessionObserver {
        void attentionWanted() override { ++count; }
        int count = 0;
    } attention;
    // The table window comes before the three windows that take it as parent, so they are
    // destroyed before it and it finds no children to delete.
    Form1 table{session};
    Form4 smileys{&table};
    Form6 characters{session, &table};
    Form7 votes{session, &table};
    std::vector<std::string> sentLines;
};

TEST_F(ChatPanelTest, EnterSendsTheTypedTurkishTextAndRefusesTheThirdRepeat) {
    const QString text = QStringLiteral("merhaba arkadaşlar nasılsınız");
    const std::string echo = "s <me> " + platform::toWire(text) + "\n";  // the server's, to everyone
    enter(text);
    EXPECT_TRUE(panel().Edit1->text().isEmpty());
    receive(echo);
    enter(text);
    receive(echo);
    enter(text);
    // Three equal lines were entered and two went out; the third ended in the message checked
    // next.
    EXPECT_EQ(sent(), (std::vector<std::string>(2, "s " + platform::toWire(text) + "\n")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], chat::kRepeatRefusedText);
    // Closes the recorded message by running its callback. The box must be empty afterwards, or
    // "selam" would be appended to the refused text.
    prompts.pendingClosed.front()();
    EXPECT_TRUE(panel().Edit1->text().isEmpty());
    enter(QStringLiteral("selam"));
    EXPECT_EQ(sent().back(), "s selam\n");
}

TEST_F(ChatPanelTest, PrivateMessageWarningYesAddressesTheSender) {
    receive("s <ali> me: geliyor musun\n");
    EXPECT_EQ(session.LastPrivateSender(), "ali");
    EXPECT_TRUE(lastParagraph().endsWith(QStringLiteral("<ali> (Özel Mesaj) me: geliyor musun ")));
    // The answer is queued before Enter, since the question comes up while the line is being sent.
    // Yes turns "tamam" into "ali: tamam" on the wire.
    prompts.yesNoAnswers = {true};
    enter(QStringLiteral("tamam"));
    EXPECT_EQ(sent(), std::vector<std::string>{"s ali: tamam\n"});
    // With the box unchecked the question is skipped: the count of questions stays at one, and
    // "peki" goes out as public chat although ali has just written again.
    panel().CheckBox4->setChecked(false);
    receive("s <ali> me: yine\n");
    enter(QStringLiteral("peki"));
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(sent().back(), "s peki\n");
}

TEST_F(ChatPanelTest, ASeatAnswerForgetsTheLastPrivateSender) {
    receive("s <ali> me: x\n");
    ASSERT_EQ(session.LastPrivateSender(), "ali");
    // Without this reset the next chat line would still raise the question whether to answer ali.
    receive("o 0 a b c d\n");
    EXPECT_EQ(session.LastPrivateSender(), "");
}

TEST_F(ChatPanelTest, AMalformedSeatLineStillForgetsTheLastPrivateSender) {
    receive("s <ali> me: x\n");
    receive("o 0 a b\n");  // too few names: rejected, yet a seat answer
    // Makes sure the question is switched on; otherwise its absence below would prove nothing
    // about the forgotten sender.
    ASSERT_TRUE(panel().CheckBox4->isChecked());
    enter(QStringLiteral("tamam"));
    // No "answer ali?" question: the line goes out as public chat.
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(sent(), std::vector<std::string>{"s tamam\n"});
}

TEST_F(ChatPanelTest, AChatLineNamingTheUserRaisesTheWindowWhenAsked) {
    receive("s <ali> me nerede\n");
    EXPECT_EQ(attention.count, 1);
    // The user's own line also holds the name but must not raise the window, so the count stays at
    // 1.
    receive("s <me> me buradayim\n");
    EXPECT_EQ(attention.count, 1);
    panel().CheckBox1->setChecked(false);
    receive("s <ali> me?\n");
    EXPECT_EQ(attention.count, 1);
}

TEST_F(ChatPanelTest, ALinkClickOpensTheSitesLookupOfItsText) {
    settings.store().setText(app::keys::kWebBase, "https://okey.example/");
    receive("s " + wire("<ali> bak |çay ilanı| burada") + "\n");
    QTextBlock block = panel().rve1->document()->lastBlock();
    QString href;
    // Qt splits a paragraph into runs of equal format; the run with an address is the text between
    // the bars.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().anchorHref().isEmpty()) {
            href = it.fragment().charFormat().anchorHref();
        }
    }
    ASSERT_FALSE(href.isEmpty());
    // Emitting the signal stands in for the mouse click, so the test does not depend on where the
    // link is laid out. The address carries the link's text as percent-encoded UTF-8: ç becomes
    // %C3%A7, the blank %20 and ı %C4%B1.
    emit panel().rve1->anchorClicked(QUrl(href));
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://okey.example/k.php?k=%C3%A7ay%20ilan%C4%B1"});
}

TEST_F(ChatPanelTest, UserListStaysSortedThroughJoinsUpdatesAndLeaves) {
    session.EnterTable(
        net::TableEntryReply{
            net::TableEntryReply::Status::Entered, false, "11", {"veli(1700)", "ali(1580)", "alican(1400)"}},
        "masa");
    // `g` adds a finished entry, while `j` changes the rating of a listed user, here ali from 1580
    // to 1620. For a name not in the list, `j` adds nothing.
    receive("g can(1500)\nj ali 1620\nj yok 1\n");
    QStringList shown;
    for (int i = 0; i < panel().ListBox1->count(); ++i) {
        shown << panel().ListBox1->item(i)->text();
    }
    EXPECT_EQ(shown, (QStringList{"ali(1620)", "alican(1400)", "can(1500)", "veli(1700)"}));
    // Leaving goes by the whole name: alican disappears, and ali, which begins the same way, keeps
    // the first place.
    receive("c alican\n");
    EXPECT_EQ(panel().ListBox1->count(), 3);
    EXPECT_EQ(panel().ListBox1->item(1)->text(), QStringLiteral("can(1500)"));
}

TEST_F(ChatPanelTest, RightClickOnAnEntryOpensTheMenuAndBelowTheLastOneNothing) {
    session.EnterTable(
        net::TableEntryReply{net::TableEntryReply::Status::Entered, false, "11", {"ali(1580)", "veli(1700)"}},
        "masa");
    QWidget* viewport = panel().ListBox1->viewport();
    // Four pixels above the lower edge, in the empty part below the two entries. Such a click
    // selects nothing either.
    rightClick(viewport, QPoint(20, viewport->height() - 4));
    EXPECT_FALSE(panel().PopupMenu1->isVisible());
    EXPECT_EQ(panel().ListBox1->currentItem(), nullptr);

    const QRect second = panel().ListBox1->visualItemRect(panel().ListBox1->item(1));
    rightClick(viewport, second.center());
    EXPECT_TRUE(panel().PopupMenu1->isVisible());
    EXPECT_EQ(panel().ListBox1->currentRow(), 1);
    EXPECT_EQ(panel().PopupMenu1->defaultAction(), panel().ProfiliniGster1);
    // The menu is closed by hand and the actions are triggered directly; they work on the row the
    // right click selected.
    panel().PopupMenu1->hide();

    // One answer for the one question: adding a friend asks first, opening the profile does not.
    // Both use the bare name, without "(1700)".
    prompts.yesNoAnswers = {true};
    panel().ArkadaListemeEkle1->trigger();  // asked, then asked of the server
    panel().ProfiliniGster1->trigger();
    EXPECT_EQ(sent(), std::vector<std::string>{"f + veli\n"});
    EXPECT_EQ(browser.opened, std::vector<std::string>{"http://localhost/bilgi.php?b=veli"});

    panel().zelMesajAt1->trigger();
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral("veli: "));
    // The cursor stands after the six characters of "veli: ", ready for the message.
    EXPECT_EQ(panel().Edit1->cursorPosition(), 6);
}

TEST_F(ChatPanelTest, PrivateMessageNeedsASelectedEntry) {
    session.EnterTable(
        net::TableEntryReply{net::TableEntryReply::Status::Entered, false, "11", {"ali(1580)", "nobody"}},
        "masa");
    // No row is selected yet, so the box stays untouched, without even the ": " that a nameless
    // entry gives.
    panel().zelMesajAt1Click();
    EXPECT_TRUE(panel().Edit1->text().isEmpty());
    panel().ListBox1->setCurrentRow(1);  // an entry without "(": just ": "
    panel().zelMesajAt1Click();
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral(": "));
}

TEST_F(ChatPanelTest, TheSmileyPickerWritesItsCodeAndCloses) {
    panel().Edit1->setText(QStringLiteral("bak"));
    panel().SpeedButton1->click();
    EXPECT_TRUE(smileys.isVisible());
    ASSERT_NE(smileys.SpeedButtons[25], nullptr);  // SpeedButton26: ":)"
    smileys.SpeedButtons[25]->click();
    EXPECT_FALSE(smileys.isVisible());
    // The code is added behind the existing text with a blank after it, and the cursor follows: 3
    // + 2 + 1 = 6.
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral("bak:) "));
    EXPECT_EQ(panel().Edit1->cursorPosition(), 6);
    // The program's own writing is not cut at the typing limit.
    panel().Edit1->setText(QString(499, QLatin1Char('x')));
    panel().InsertSmiley(QStringLiteral(":K"));
    // 499 characters, the two of the code and its blank make 502.
    EXPECT_EQ(panel().Edit1->text().size(), 502);
}

TEST_F(ChatPanelTest, ThePickersCloseWhenTheyLoseTheActivation) {
    QEvent deactivate(QEvent::WindowDeactivate);
    panel().SpeedButton1->click();
    ASSERT_TRUE(smileys.isVisible());
    // The event is sent directly, so the test does not rely on a window system moving the
    // activation. Closing this way counts as no choice.
    QApplication::sendEvent(&smileys, &deactivate);
    EXPECT_FALSE(smileys.isVisible());
    // The character picker opens during a game, so the user is seated first.
    seatedInAGame(1);
    characters.Image17Click();
    ASSERT_TRUE(characters.isVisible());
    QApplication::sendEvent(&characters, &deactivate);
    EXPECT_FALSE(characters.isVisible());
    EXPECT_TRUE(panel().Edit1->text().isEmpty());  // nothing inserted
    EXPECT_TRUE(sent().empty());                   // nothing chosen
}

TEST_F(ChatPanelTest, ThePickersButtonsStandFortyEightPixelsApart) {
    const QToolButton* first = smileys.SpeedButtons[0];
    const QToolButton* z = smileys.SpeedButtons[6];  // SpeedButton7: ":Z", row 6, column 3
    EXPECT_EQ(first->size(), QSize(33, 33));
    // Array order is not screen order: index 6 stands in the last row. Two columns and five rows
    // away from the first button is (96, 240).
    EXPECT_EQ(z->pos() - first->pos(), QPoint(2 * 48, 5 * 48));
    EXPECT_EQ(z->property("code").toString(), QStringLiteral(":Z"));
}

TEST_F(ChatPanelTest, TheSmileyPickerWorksFromTheKeyboard) {
    // Asks for the focused button at each press, because the arrow keys move the focus from one
    // button to the next.
    const auto press = [this](Qt::Key key) { QTest::keyClick(smileys.focusWidget(), key); };
    const auto focusedCode = [this] { return smileys.focusWidget()->property("code").toString(); };
    panel().SpeedButton1->click();
    ASSERT_TRUE(smileys.isVisible());
    EXPECT_EQ(focusedCode(), QStringLiteral(":1"));  // the top-left button
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedCode(), QStringLiteral(":8"));  // row 2, column 2
    press(Qt::Key_Left);
    press(Qt::Key_Left);  // the left edge holds
    EXPECT_EQ(focusedCode(), QStringLiteral(":7"));
    // Four presses lead from row 2 to row 6; the fifth changes nothing.
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Down);  // the bottom edge holds too
    }
    EXPECT_EQ(focusedCode(), QStringLiteral(":V"));
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Right);  // the short last row ends at ":Z"
    }
    EXPECT_EQ(focusedCode(), QStringLiteral(":Z"));
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Down);  // nothing below ":T": it stays
    EXPECT_EQ(focusedCode(), QStringLiteral(":T"));
    press(Qt::Key_Return);
    EXPECT_FALSE(smileys.isVisible());
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral(":T "));

    // Opening again puts the focus back on the top-left button and not on the last choice, so
    // Space writes ":1 ".
    panel().SpeedButton1->click();
    press(Qt::Key_Space);
    EXPECT_FALSE(smileys.isVisible());
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral(":T :1 "));

    panel().SpeedButton1->click();
    press(Qt::Key_Escape);
    EXPECT_FALSE(smileys.isVisible());
    EXPECT_EQ(panel().Edit1->text(), QStringLiteral(":T :1 "));  // closed without a choice
}

TEST_F(ChatPanelTest, TheCharacterPickerWorksFromTheKeyboard) {
    const auto press = [this](Qt::Key key) { QTest::keyClick(characters.focusWidget(), key); };
    characters.loadPictures();
    // Stored before the picker opens, since opening takes its first focus from this number.
    settings.setCharacterNumber(11);
    seatedInAGame(1);
    characters.Image17Click();
    // The focus starts on the chosen character: row 2, column 1.
    EXPECT_EQ(characters.focusWidget(), characters.SpeedButtons[11]);
    press(Qt::Key_Left);  // the left edge holds
    press(Qt::Key_Up);
    press(Qt::Key_Up);  // and the top one
    EXPECT_EQ(characters.focusWidget(), characters.SpeedButtons[0]);
    // One press more than needed in both directions: ten reach column 11 and four reach row 5,
    // which is index 4 * 11 + 10 = 54.
    for (int i = 0; i < 11; ++i) {
        press(Qt::Key_Right);
    }
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Down);
    }
    EXPECT_EQ(characters.focusWidget(), characters.SpeedButtons[54]);  // the bottom-right corner
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_FALSE(characters.isVisible());
    EXPECT_EQ(sent(), std::vector<std::string>{"v 53\n"});
    receive("v me 53\n");  // the server tells the table

    characters.Image17Click();
    EXPECT_EQ(characters.focusWidget(), characters.SpeedButtons[53]);
    // One row up is eleven less: 53 becomes 42.
    press(Qt::Key_Up);
    press(Qt::Key_Space);
    EXPECT_EQ(sent().back(), "v 42\n");
    receive("v me 42\n");

    characters.Image17Click();
    press(Qt::Key_Escape);
    EXPECT_FALSE(characters.isVisible());
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ChatPanelTest, ChoosingACharacterShowsStoresAndSendsIt) {
    characters.loadPictures();
    seatedInAGame(2, "ali me veli can");
    characters.Image17Click();
    EXPECT_TRUE(characters.isVisible());
    // Index 11 carries character 11, the number that is stored, sent and shown below.
    characters.SpeedButtons[11]->click();  // SpeedButton12: second row, first column
    EXPECT_FALSE(characters.isVisible());
    EXPECT_EQ(store.values.at("a"), "11");
    EXPECT_EQ(sent(), std::vector<std::string>{"v 11\n"});
    // The user sits at seat 2, yet the picture is the first one: SeatPictures starts at the user's
    // own seat. It changes at once, before the server's `v` line arrives.
    ASSERT_FALSE(table.SeatPictures[0]->pixmap().isNull());
    EXPECT_EQ(table.SeatPictures[0]->pixmap().toImage(), characterPicture(11).toImage());
    receive("v me 11\n");
    // The picker is closed by now; click() still works on the button. The number sent comes from
    // the button's character, 20, and not from its index, 18.
    characters.SpeedButtons[18]->click();  // SpeedButton19 shows and chooses 20
    EXPECT_EQ(sent().back(), "v 20\n");

    receive("u 6\n");  // the game is over
    characters.Image17Click();
    EXPECT_FALSE(characters.isVisible());
}

TEST_F(ChatPanelTest, TheCharacterPickerHasFiftyFiveButtonsInFiveRowsOfEleven) {
    EXPECT_EQ(characters.SpeedButtons[0]->geometry().size(), QSize(55, 55));
    EXPECT_EQ(characters.SpeedButtons[54]->pos() - characters.SpeedButtons[0]->pos(),
              QPoint(10 * 56, 4 * 56));
    EXPECT_EQ(characters.SpeedButtons[11]->pos() - characters.SpeedButtons[0]->pos(), QPoint(0, 56));
    // Characters 18 and 20 have changed places, so code that needs the number must read the
    // property rather than count buttons.
    EXPECT_EQ(characters.SpeedButtons[18]->property("character").toInt(), 20);
    EXPECT_EQ(characters.SpeedButtons[20]->property("character").toInt(), 18);
}

TEST_F(ChatPanelTest, VoteWindowOpensOnlyInAGameAndStartsTheChosenVote) {
    // Without a game the request ends in a message and the window stays closed.
    votes.BitBtn1Click();
    EXPECT_FALSE(votes.isVisible());
    EXPECT_EQ(prompts.messages, std::vector<std::string>{std::string(chat::kVoteNeedsGameText)});

    seatedInAGame(1);
    table.BitBtn1->click();
    ASSERT_TRUE(votes.isVisible());
    EXPECT_EQ(votes.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(votes.ComboBox2->count(), 4);
    EXPECT_EQ(votes.ComboBox2->currentIndex(), -1);
    EXPECT_FALSE(votes.ComboBox2->isEnabled());

    votes.ComboBox1->setCurrentIndex(1);  // expel, but no player chosen
    EXPECT_TRUE(votes.ComboBox2->isEnabled());
    // An expulsion without a player sends nothing and keeps the window open, so that the choice
    // can be completed.
    votes.Button1->click();
    EXPECT_TRUE(votes.isVisible());
    EXPECT_TRUE(sent().empty());
    // The entries follow the order of the game's names: index 1 of "me ali veli can" is ali.
    votes.ComboBox2->setCurrentIndex(1);
    votes.Button1->click();
    EXPECT_FALSE(votes.isVisible());
    EXPECT_EQ(sent(), std::vector<std::string>{"u 0 ali\n"});
    receive("u 3\n");  // the server counts the vote

    table.BitBtn1->click();  // the kind stays, the player does not
    EXPECT_EQ(votes.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(votes.ComboBox2->currentIndex(), -1);
    // This kind needs no player. The number on the wire is one less than the box's index: 1 gave
    // "u 0", and 2 gives "u 1".
    votes.ComboBox1->setCurrentIndex(2);
    votes.Button1->click();
    EXPECT_EQ(sent().back(), "u 1\n");
    EXPECT_FALSE(votes.isVisible());
    table.BitBtn1->click();
    votes.Button2->click();
    EXPECT_FALSE(votes.isVisible());
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ChatPanelTest, ExpelVoteForAnEmptySeatStaysOpenAndSaysWhy) {
    receive("o 1 030\n");  // seated, before the game's names arrive: every seat's entry is empty
    table.BitBtn1->click();
    votes.ComboBox1->setCurrentIndex(1);
    // A row is selected here, but its entry is empty; that must not go out as a vote with no name,
    // and the user gets a message instead.
    votes.ComboBox2->setCurrentIndex(1);
    votes.Button1->click();
    EXPECT_TRUE(votes.isVisible());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(prompts.messages, std::vector<std::string>{std::string(chat::kVoteNoPlayerText)});
    votes.Button2->click();
    receive("k me ali veli can 1500 1600 1700 1800 0 0 0 0\n");  // the game starts
    // Opening again picks up the names that have arrived meanwhile. The kind is still the
    // expulsion, so choosing the player is enough.
    table.BitBtn1->click();
    votes.ComboBox2->setCurrentIndex(2);
    votes.Button1->click();
    EXPECT_FALSE(votes.isVisible());
    EXPECT_EQ(sent(), std::vector<std::string>{"u 0 veli\n"});
}

TEST_F(ChatPanelTest, TheVoteWindowWorksFromTheKeyboard) {
    seatedInAGame(1);
    table.BitBtn1->click();
    // Qt gives keyboard focus to widgets of the active window, so without this the focus checks
    // would fail.
    QApplication::setActiveWindow(&votes);
    EXPECT_TRUE(votes.ComboBox1->hasFocus());
    // Puts the focus on `from`, presses Tab there and returns the widget that has the focus
    // afterwards.
    const auto tabFrom = [](QWidget* from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    // The player box is passed over until the kind is an expulsion.
    EXPECT_EQ(tabFrom(votes.ComboBox1), votes.Button1);
    EXPECT_EQ(tabFrom(votes.Button1), votes.Button2);
    votes.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(tabFrom(votes.ComboBox1), votes.ComboBox2);
    EXPECT_EQ(tabFrom(votes.ComboBox2), votes.Button1);

    // Enter in the kind box starts the vote: "Oylamayı Başlat" is the default button.
    votes.ComboBox1->setCurrentIndex(2);
    votes.ComboBox1->setFocus();
    QTest::keyClick(votes.ComboBox1, Qt::Key_Return);
    EXPECT_EQ(sent(), std::vector<std::string>{"u 1\n"});
    EXPECT_FALSE(votes.isVisible());

    table.BitBtn1->click();
    QTest::keyClick(votes.ComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(votes.isVisible());
    // Escape closed the window without a vote: the one line is still the earlier "u 1".
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ChatPanelTest, VoteAnnouncementsReachTheTranscript) {
    receive("u 3\n");
    EXPECT_EQ(lastParagraph(), QStringLiteral("* Oy kullanıldı. *"));
    seatedInAGame(2, "ali me veli can");
    receive("u 6\n");
    // The end of the game is also visible in the table's state, which falls back to -1.
    EXPECT_EQ(session.table().state().GameState, -1);
    // The notice, then the separator line below it.
    const QTextBlock rule = panel().rve1->document()->lastBlock();
    EXPECT_TRUE(rule.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    EXPECT_EQ(rule.previous().text(), QStringLiteral("Oyun bitti."));
}

}  // namespace
}  // namespace zarn::ui
