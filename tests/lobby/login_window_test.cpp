// The login window offscreen over a scripted connection: its shape and controls, Enter and the
// picture's regions, and the remembered login.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "FakeKeychain.h"
#include "WindowFixture.h"
#include "lobby/PasswordDigest.h"
#include "ui/Unit2.h"

namespace {

using zarn::ui::Form2;

class LoginWindowTest : public ::testing::Test {
protected:
    // The boxes are filled from the remembered login when the window is shown, not when it is
    // built. A test that needs one must put it in the store and the keychain before calling this.
    void open() {
        login.show();
        QApplication::processEvents();
    }
    // The point is in the picture's own coordinates. The clicks go to Image1 because the buttons
    // and the label with these actions are hidden, and the picture's regions stand in for them.
    void click(QPoint at) { QTest::mouseClick(login.Image1, Qt::LeftButton, Qt::NoModifier, at); }
    /// A double click as the platform delivers it: press, release, press, double click, release.
    void doubleClick(QPoint at) {
        // Supplies the first press and release of the sequence.
        click(at);
        QTest::mousePress(login.Image1, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, login.Image1->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(login.Image1, &twice);
        QTest::mouseRelease(login.Image1, Qt::LeftButton, Qt::NoModifier, at);
    }

    zarn::testing::TableWindow w;
    zarn::testing::FakeKeychain keychain;
    zarn::lobby::KeychainSecretStore secrets{keychain, w.store};
    // Declared last because it is built on the members above and keeps using them; it is also
    // destroyed first.
    Form2 login{w.table, w.settings, w.prompts, w.browser, &secrets};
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
    // The window is 449 by 267, so this is its last pixel, and (224, 133) below is its middle.
    EXPECT_FALSE(login.mask().contains(QPoint(448, 266)));
    EXPECT_TRUE(login.mask().contains(QPoint(224, 133)));
    // These controls exist but stay hidden. The casts give the list one element type, which a
    // range-for over braces needs.
    for (QWidget* action : {static_cast<QWidget*>(login.BitBtn1), static_cast<QWidget*>(login.BitBtn2),
                            static_cast<QWidget*>(login.BitBtn3), static_cast<QWidget*>(login.Label3)}) {
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    }
    EXPECT_TRUE(login.Edit1->isVisible());
}

TEST_F(LoginWindowTest, EnterLogsInWithTheNormalizedName) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ÇAĞRI"));
    zarn::testing::typeText(login.Edit2, QStringLiteral("Parola"));
    QTest::keyClick(login.Edit2, Qt::Key_Return);
    // The normalized text is written back into the boxes, so the user sees what is sent.
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("cagri"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("parola"));
    // The controls stay disabled while the attempt runs, which keeps Enter or a click from
    // starting a second one.
    EXPECT_FALSE(login.Edit1->isEnabled());
    EXPECT_FALSE(login.BitBtn1->isEnabled());
    EXPECT_EQ(w.transport.opens, 1);

    w.transport.connect();
    EXPECT_EQ(w.transport.takeWritten(), "a cagri " + zarn::lobby::PasswordDigest("parola") + "\n");
    w.transport.receive("ok 01020304\n");
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(w.table.windowTitle(), QStringLiteral("Zarn Okey - http://localhost - v1.0 -  [cagri]"));
    EXPECT_EQ(w.table.OwnUserName(), "cagri");
    EXPECT_EQ(login.flow().StartToken(), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    // The controls are freed on success too, although the window is already hidden, so it can be
    // used if it is shown again.
    EXPECT_TRUE(login.Edit1->isEnabled());
}

TEST_F(LoginWindowTest, EnterInTheNameBoxLogsInToo) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    // Key_Enter is the keypad's key and Key_Return, used in the other tests, the main one; both
    // must log in. The password box is left empty, which the check lets pass.
    QTest::keyClick(login.Edit1, Qt::Key_Enter);
    EXPECT_EQ(w.transport.opens, 1);
    EXPECT_FALSE(login.Edit1->isEnabled());
}

TEST_F(LoginWindowTest, ThePictureRegionsRunTheirActions) {
    open();
    click({281, 168});  // the version label's bottom-right corner
    click({160, 122});  // the registration button's top-left corner
    click({100, 200});  // the tiles: nothing
    // One pixel to the right of the label's corner clicked first, so it must open nothing. Of
    // these four clicks only the first two open a page.
    click({282, 168});
    EXPECT_EQ(w.browser.opened, (std::vector<std::string>{"http://localhost/surum.php?s=200712091",
                                                          "http://localhost/kayit.php"}));
    doubleClick({200, 158});
    // Two pages were open before. The second press and the double-click event must not add
    // another, so the count goes from 2 to 3.
    EXPECT_EQ(w.browser.opened.size(), 3u);  // a double click opens the page once
    EXPECT_EQ(w.transport.opens, 0);

    click({227, 82});  // "Bağlan"
    EXPECT_EQ(w.transport.opens, 1);
    click({227, 82});  // disabled while the attempt runs
    EXPECT_EQ(w.transport.opens, 1);
}

TEST_F(LoginWindowTest, OyunuKapatClosesBothWindows) {
    // Shown first so that the check on the table below means something: a window that was not
    // shown would count as not visible anyway.
    w.table.show();
    open();
    click({160, 95});
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(w.table.isVisible());
    EXPECT_TRUE(w.table.session().channel().shuttingDown());
}

TEST_F(LoginWindowTest, EscapeDoesNotCloseTheWindow) {
    open();
    // A QDialog closes on Escape by default, so the window has to hold that key back.
    QTest::keyClick(login.Edit1, Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible());
}

TEST_F(LoginWindowTest, AConnectionErrorIsReportedOnceAndFreesTheControls) {
    open();
    zarn::testing::typeText(login.Edit1, QStringLiteral("ali"));
    QTest::keyClick(login.Edit1, Qt::Key_Return);
    w.transport.fail();
    // Delivers whatever is still queued, so that a second report of the same error would show up
    // in the messages.
    QApplication::processEvents();
    EXPECT_EQ(w.prompts.messages, std::vector<std::string>{"Bağlantı hatası oluştu!"});
    EXPECT_TRUE(login.Edit1->isEnabled());
    EXPECT_TRUE(login.BitBtn1->isEnabled());
    EXPECT_TRUE(login.isVisible());
}

TEST_F(LoginWindowTest, TheRememberedLoginIsFilledInAndUsed) {
    const std::string digest = zarn::lobby::PasswordDigest("parola");
    w.store.values["i"] = "ali";
    keychain.stored = digest;
    open();
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("ali"));
    // Two more than the 23 characters the box normally takes, so the limit has to be raised while
    // the placeholder is in it. Otherwise the box would cut the text and the flow would no longer
    // recognize it.
    EXPECT_EQ(login.Edit2->text().size(), 25);
    EXPECT_EQ(login.Edit2->displayText().size(), 25);
    EXPECT_NE(login.Edit2->displayText(), login.Edit2->text());  // masked

    QTest::keyClick(login.Edit2, Qt::Key_Return);
    w.transport.connect();
    EXPECT_EQ(w.transport.written, "a ali " + digest + "\n");
    w.transport.receive("ok 01020304\n");
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(keychain.writes, 0);
}

TEST_F(LoginWindowTest, TypingOverThePlaceholderBringsBackTheLimit) {
    w.store.values["i"] = "ali";
    // Any digest that is not empty is enough to have the placeholder filled in.
    keychain.stored = "d";
    open();
    // With the whole placeholder selected, the typed letter replaces it, and from then on the
    // normal limit must hold again.
    login.Edit2->selectAll();
    zarn::testing::typeText(login.Edit2, QStringLiteral("x"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("x"));
    EXPECT_EQ(login.Edit2->maxLength(), 23);
}

TEST_F(LoginWindowTest, UntickingForgetsTheRememberedLogin) {
    w.store.values["i"] = "ali";
    w.store.values["a"] = "12";
    keychain.stored = "d";
    open();
    // The box starts ticked, so this click unticks it. The password box is emptied because its
    // placeholder no longer has a digest behind it, while the name stays for the next login.
    login.CheckBox1->click();
    EXPECT_TRUE(login.Edit2->text().isEmpty());
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("ali"));
    // Both entries set above must be gone, not just the name.
    EXPECT_TRUE(w.store.values.empty());
    EXPECT_FALSE(keychain.stored);
    login.CheckBox1->click();  // ticking again changes nothing at once
    EXPECT_TRUE(w.store.values.empty());
}

}  // namespace
