// The login window offscreen over a scripted connection: its shape and controls, Enter and the
// picture's regions, the keyboard, the status line while logging in, and the remembered login.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "ui/WindowFixture.h"
#include "lobby/PasswordDigest.h"
#include "support/FakeKeychain.h"
#include "support/Wait.h"
#include "ui/Unit2.h"

namespace {

using zarn::ui::Form2;

// Runs the login dialog against the doubles held by w: transport, clock, keychain, settings store,
// browser and prompts. A test fills the boxes, starts an attempt with a key or a click on the
// picture, then plays the server in order: transport.connect() first and receive() with the answer
// after it, or fail() instead. Meanwhile the controls are disabled and the status line names the
// stage. Mouse clicks are aimed at Image1, because the buttons laid over it serve the keyboard and
// let the mouse through.
class LoginWindowTest : public ::testing::Test {
protected:
    void open() {
        login.show();
        QApplication::processEvents();
    }
    void click(QPoint at) { QTest::mouseClick(login.Image1, Qt::LeftButton, Qt::NoModifier, at); }
    /// A double click as the platform delivers it: press, release, press, double click, release.
    void doubleClick(QPoint at) {
        click(at);
        QTest::mousePress(login.Image1, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, login.Image1->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(login.Image1, &twice);
        QTest::mouseRelease(login.Image1, Qt::LeftButton, Qt::NoModifier, at);
    }

    zarn::testing::TableWindow w;
    // A shorthand for a member of w, so it has to be declared after w.
    zarn::testing::FakeKeychain& keychain = w.keychain;
    Form2 login{w.session, &w.table};
};

TEST_F(LoginWindowTest, AsDesigned) {
    EXPECT_EQ(login.size(), QSize(449, 267));
    EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Zarn Okey - Bağlan"));
    EXPECT_EQ(login.Edit1->geometry(), QRect(168, 10, 202, 16));
    EXPECT_EQ(login.Edit2->geometry(), QRect(168, 33, 202, 16));
    EXPECT_EQ(login.Edit1->maxLength(), 23);
    EXPECT_EQ(login.Edit2->maxLength(), 23);
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.CheckBox1->text(), QStringLiteral("Beni hatırla"));
    EXPECT_TRUE(login.CheckBox1->isChecked());
    open();
    // The key colour shows the desktop: the corners are cut away, the panel stays.
    EXPECT_FALSE(login.mask().contains(QPoint(0, 0)));
    // The last pixel of a 449 x 267 window, since coordinates start at 0. The point checked next
    // is its centre, halved and rounded down.
    EXPECT_FALSE(login.mask().contains(QPoint(448, 266)));
    EXPECT_TRUE(login.mask().contains(QPoint(224, 133)));
    // The actions lie over their drawn places and let the mouse through to the picture.
    for (QPushButton* action : {login.BitBtn1, login.BitBtn3, login.BitBtn2, login.Label3}) {
        EXPECT_TRUE(action->testAttribute(Qt::WA_TransparentForMouseEvents))
            << action->objectName().toStdString();
    }
    for (const zarn::lobby::LoginRegion& region : zarn::lobby::kLoginRegions) {
        const QPoint centre(region.left + region.width / 2, region.top + region.height / 2);
        // childAt() passes over widgets that are transparent to the mouse, so finding the picture
        // here shows that a real click would reach it.
        EXPECT_EQ(login.childAt(centre), login.Image1) << region.left << "," << region.top;
    }
    EXPECT_TRUE(login.Edit1->isVisible());
    // The status line stands clear of the boxes, the actions and the drawn tiles (from y 205).
    const QRect status = login.StatusLabel->geometry();
    // Visible even while empty, so its place can be checked against the other controls before any
    // text appears.
    EXPECT_TRUE(login.StatusLabel->isVisible());
    EXPECT_TRUE(login.StatusLabel->text().isEmpty());
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{login.Edit1, login.Edit2, login.CheckBox1, login.BitBtn1,
                                               login.BitBtn3, login.BitBtn2, login.Label3}) {
        EXPECT_FALSE(status.intersects(control->geometry())) << control->objectName().toStdString();
    }
    EXPECT_LT(status.bottom(), 205);
    // Anything outside the mask is not drawn, so a corner beyond it would cut off the text.
    EXPECT_TRUE(login.mask().contains(status.topLeft()) && login.mask().contains(status.bottomRight()));
}

TEST_F(LoginWindowTest, TabRunsThroughTheBoxesAndTheActions) {
    open();
    // Keyboard focus needs an active window, and offscreen nothing else activates it.
    QApplication::setActiveWindow(&login);
    ASSERT_TRUE(login.Edit1->hasFocus());
    // Seven steps from Edit1 lead back to Edit1, so the chain is closed and skips nothing on the
    // way.
    const std::vector<QWidget*> chain{login.Edit2,   login.CheckBox1, login.BitBtn1, login.BitBtn3,
                                      login.BitBtn2, login.Label3,    login.Edit1};
    for (QWidget* next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST_F(LoginWindowTest, TheFocusedActionRunsOnEnterOrSpace) {
    open();
    QApplication::setActiveWindow(&login);
    login.Label3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(login.Label3, Qt::Key_Space);
    login.BitBtn2->setFocus(Qt::TabFocusReason);
    // A QPushButton reacts to Space by itself, but to Return only when it is a default or
    // auto-default button, so the two keys need separate checks.
    QTest::keyClick(login.BitBtn2, Qt::Key_Return);
    EXPECT_EQ(w.browser.opened, (std::vector<std::string>{"http://localhost/surum.php?s=200712091",
                                                          "http://localhost/kayit.php"}));
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    login.BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(login.BitBtn1, Qt::Key_Return);
    // A single attempt in total: the keys pressed on Label3 and BitBtn2 opened their pages without
    // starting a login.
    EXPECT_EQ(w.transport.opens, 1);
    EXPECT_FALSE(login.BitBtn1->isEnabled());
}

TEST_F(LoginWindowTest, TheStatusLineFollowsTheAttempt) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    EXPECT_EQ(login.StatusLabel->text(), QStringLiteral("Sunucuya bağlanılıyor..."));
    EXPECT_EQ(login.cursor().shape(), Qt::BusyCursor);
    // The picture has a cursor of its own, which would hide the window's, so both must change.
    EXPECT_EQ(login.Image1->cursor().shape(), Qt::BusyCursor);
    // Over an action the picture keeps the busy cursor.
    QTest::mouseMove(login.Image1, QPoint(190, 72));
    EXPECT_EQ(login.Image1->cursor().shape(), Qt::BusyCursor);

    // The attempt has two stages. Opening the connection changes the text from connecting to
    // logging in, and the server's answer ends the second stage.
    w.transport.connect();
    EXPECT_EQ(login.StatusLabel->text(), QStringLiteral("Giriş yapılıyor..."));
    EXPECT_EQ(login.cursor().shape(), Qt::BusyCursor);

    w.transport.receive("0\n");  // refused: its message box, and the window is idle again
    EXPECT_EQ(w.prompts.messages.size(), 1u);
    EXPECT_TRUE(login.StatusLabel->text().isEmpty());
    EXPECT_NE(login.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(login.Image1->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(login.isVisible());

    // The name is not typed again: a refusal leaves the boxes as they were and enables them, so
    // Enter alone starts the next attempt.
    QTest::keyClick(login.Edit1, Qt::Key_Return);  // again; this time the server answers yes
    EXPECT_EQ(login.StatusLabel->text(), QStringLiteral("Sunucuya bağlanılıyor..."));
    w.transport.connect();
    w.transport.receive("ok 01020304\n");
    EXPECT_FALSE(login.isVisible());
    // The window is hidden, but its status is reset as well, so a later showing would not begin
    // with an old text.
    EXPECT_TRUE(login.StatusLabel->text().isEmpty());
    EXPECT_NE(login.cursor().shape(), Qt::BusyCursor);
}

TEST_F(LoginWindowTest, ARefusedConnectionClearsTheStatusLine) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    ASSERT_FALSE(login.StatusLabel->text().isEmpty());
    w.transport.fail();
    // Lets anything still queued after the failure run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Bağlantı hatası oluştu!"});
    EXPECT_TRUE(login.StatusLabel->text().isEmpty());
    EXPECT_NE(login.cursor().shape(), Qt::BusyCursor);
}

TEST_F(LoginWindowTest, EnterLogsInWithTheNormalizedName) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ÇAĞRI"));
    zarn::testing::typeText(login.Edit2, QStringLiteral("Parola"));
    QTest::keyClick(login.Edit2, Qt::Key_Return);
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("cagri"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("parola"));
    EXPECT_FALSE(login.Edit1->isEnabled());
    EXPECT_FALSE(login.BitBtn1->isEnabled());
    EXPECT_EQ(w.transport.opens, 1);

    w.transport.connect();
    // The digest is taken from the normalized "parola", not from "Parola" as typed, so the case
    // typed makes no difference to the server.
    EXPECT_EQ(w.transport.takeWritten(), "a cagri " + zarn::lobby::PasswordDigest("parola") + "\n");
    w.transport.receive("ok 01020304\n");
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(w.table.windowTitle(), QStringLiteral("Zarn Okey - http://localhost - v1.0 -  [cagri]"));
    EXPECT_EQ(w.session.OwnUserName(), "cagri");
    // The eight hex digits are read in pairs, in order: 01 02 03 04 gives the bytes 1, 2, 3, 4.
    EXPECT_EQ(w.session.StartToken(), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    // The controls are released after a success too, not just after a failure, although the window
    // is already hidden.
    EXPECT_TRUE(login.Edit1->isEnabled());
}

TEST_F(LoginWindowTest, ALoginAnswerWithoutALineFeedStillLogsIn) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    w.transport.connect();
    w.transport.receive("ok 0a0b0c0d");
    EXPECT_TRUE(login.isVisible());  // it may yet go on
    // Moves the fake clock past the quiet time, after which an answer without a line feed counts
    // as complete. waitUntil() then gives the event loop the chance to act on it.
    w.clock.now += zarn::net::Channel::kQuietMs;
    EXPECT_TRUE(zarn::testing::waitUntil([&] { return !login.isVisible(); }));
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(w.session.StartToken(), (std::array<std::uint8_t, 4>{0x0a, 0x0b, 0x0c, 0x0d}));
}

TEST_F(LoginWindowTest, EnterInTheNameBoxLogsInToo) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    // Key_Enter is the keypad's key and differs from Key_Return, which the other tests press.
    QTest::keyClick(login.Edit1, Qt::Key_Enter);
    EXPECT_EQ(w.transport.opens, 1);
    EXPECT_FALSE(login.Edit1->isEnabled());
}

TEST_F(LoginWindowTest, ThePictureRegionsRunTheirActions) {
    open();
    // The last column inside the region; x = 282, clicked below, is the first one outside and must
    // do nothing. The left and top edges, tried next, belong to their region.
    click({281, 168});  // the version label's bottom-right corner
    click({160, 122});  // the registration button's top-left corner
    click({100, 200});  // the tiles: nothing
    click({282, 168});
    EXPECT_EQ(w.browser.opened, (std::vector<std::string>{"http://localhost/surum.php?s=200712091",
                                                          "http://localhost/kayit.php"}));
    doubleClick({200, 158});
    // Two pages were open before, so the double click adds one. Acting on both of its presses
    // would make it four.
    EXPECT_EQ(w.browser.opened.size(), 3u);  // a double click opens the page once
    EXPECT_EQ(w.transport.opens, 0);

    click({227, 82});  // "Bağlan"
    EXPECT_EQ(w.transport.opens, 1);
    click({227, 82});  // disabled while the attempt runs
    EXPECT_EQ(w.transport.opens, 1);
}

TEST_F(LoginWindowTest, OyunuKapatClosesBothWindows) {
    // Shown first, so that finding it hidden afterwards proves that the click closed it.
    w.table.show();
    open();
    click({160, 95});
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(w.table.isVisible());
    EXPECT_TRUE(w.session.channel().shuttingDown());
}

TEST_F(LoginWindowTest, EscapeDoesNotCloseTheWindow) {
    open();
    // A line edit passes Escape on to its dialog, and a QDialog rejects itself on that key by
    // default, so the window has to override this.
    QTest::keyClick(login.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible());
}

TEST_F(LoginWindowTest, AConnectionErrorIsReportedOnceAndFreesTheControls) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    w.transport.fail();
    QApplication::processEvents();
    // Comparing the whole list also catches a second report of the same failure; processEvents()
    // above gives a queued one time to show up.
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Bağlantı hatası oluştu!"});
    EXPECT_TRUE(login.Edit1->isEnabled());
    EXPECT_TRUE(login.BitBtn1->isEnabled());
    EXPECT_TRUE(login.isVisible());
}

TEST_F(LoginWindowTest, TheRememberedLoginIsFilledInAndUsed) {
    const std::string digest = zarn::lobby::PasswordDigest("parola");
    // The dialog was built before these values were set, so the fill-in has to happen when it is
    // shown, not in its constructor.
    w.store.values["i"] = "ali";
    keychain.stored = digest;
    open();
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("ali"));
    // A placeholder stands in for the password, of which only the digest is stored. At 25
    // characters it exceeds the 23 that can be typed, so no typed password has its length.
    EXPECT_EQ(login.Edit2->text().size(), 25);
    EXPECT_EQ(login.Edit2->displayText().size(), 25);
    EXPECT_NE(login.Edit2->displayText(), login.Edit2->text());  // masked

    QTest::keyClick(login.Edit2, Qt::Key_Return);
    w.transport.connect();
    // The stored digest goes out as it is; digesting the placeholder would give a different value.
    EXPECT_EQ(w.transport.written, "a ali " + digest + "\n");
    w.transport.receive("ok 01020304\n");
    EXPECT_FALSE(login.isVisible());
    // An unchanged login is not written back to the keychain.
    EXPECT_EQ(keychain.writes, 0);
}

TEST_F(LoginWindowTest, TypingOverThePlaceholderBringsBackTheLimit) {
    w.store.values["i"] = "ali";
    keychain.stored = "d";
    open();
    // With everything selected, the first key replaces the whole placeholder instead of adding to
    // it.
    login.Edit2->selectAll();
    zarn::testing::typeText(login.Edit2, QStringLiteral("x"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("x"));
    // The limit must have been above 23 for the placeholder to fit, and it has to come down again
    // once the user types a password.
    EXPECT_EQ(login.Edit2->maxLength(), 23);
}

TEST_F(LoginWindowTest, UntickingForgetsTheRememberedLogin) {
    w.store.values["i"] = "ali";
    w.store.values["a"] = "12";
    keychain.stored = "d";
    open();
    // The box starts out ticked, so this click unticks it.
    login.CheckBox1->click();
    EXPECT_TRUE(login.Edit2->text().isEmpty());
    // Just the stored copies and the password go; the name stays in its box for the login at hand.
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("ali"));
    EXPECT_TRUE(w.store.values.empty());
    EXPECT_FALSE(keychain.stored);
    login.CheckBox1->click();  // ticking again changes nothing at once
    EXPECT_TRUE(w.store.values.empty());
}

}  // namespace
