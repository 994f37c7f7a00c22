// The lobby window from the keyboard — the Tab order, Enter in the creation box and on a line of
// either list — and the lobby's place, kept between showings and runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/WindowFixture.h"
#include "ui/Unit3.h"

namespace {

using zarn::ui::Form3;

class LobbyKeyboardTest : public ::testing::Test {
protected:
    LobbyKeyboardTest() { w.connect(); }
    void open() {
        lobby.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&lobby);
    }
    std::string written() { return w.transport.takeWritten(); }
    void pressEnter(QWidget* control) { QTest::keyClick(control, Qt::Key_Return); }

    zarn::testing::TableWindow w;
    Form3 lobby{w.session, &w.table};
};

TEST_F(LobbyKeyboardTest, TabRunsDownTheLeftColumnThenTheRight) {
    open();
    // One stop per radio group (the arrows move inside it); disabled boxes are passed over.
    const std::vector<QWidget*> chain{
        lobby.CheckBox5,    lobby.RadioButton1, lobby.BitBtn1,   lobby.Edit4,     lobby.ListBox1,
        lobby.BitBtn4,      lobby.Edit1,        lobby.ComboBox2, lobby.ComboBox1, lobby.CheckBox2,
        lobby.CheckBox4,    lobby.Edit5,        lobby.CheckBox3, lobby.CheckBox1, lobby.BitBtn2,
        lobby.RadioButton4, lobby.BitBtn5,      lobby.ListBox2,  lobby.BitBtn3,   lobby.CheckBox5};
    chain.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), chain[i])
            << "after " << chain[i - 1]->objectName().toStdString() << " came "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
    }
}

TEST_F(LobbyKeyboardTest, EnterInTheCreationBoxCreatesTheTable) {
    open();
    zarn::testing::typeText(lobby.Edit1, QStringLiteral("Masa"));
    for (QWidget* control : std::initializer_list<QWidget*>{lobby.Edit1, lobby.ComboBox2, lobby.CheckBox3}) {
        control->setFocus();
        pressEnter(control);
        EXPECT_EQ(written(), "g masa * 0100 0\n") << control->objectName().toStdString();
        w.transport.receive("2\n");  // refused (not enough points): the lobby stays
    }
    EXPECT_TRUE(lobby.isVisible());
    // While a request waits, Enter does nothing.
    lobby.BitBtn1->click();
    written();
    pressEnter(lobby.Edit1);
    EXPECT_EQ(written(), "");
}

TEST_F(LobbyKeyboardTest, EnterOnALineDoesWhatADoubleClickDoes) {
    open();
    lobby.BitBtn1->click();
    written();
    w.transport.receive("masa1 masa2\n");
    pressEnter(lobby.ListBox1);  // no line chosen: nothing
    EXPECT_EQ(written(), "");
    lobby.ListBox1->setCurrentRow(1);
    pressEnter(lobby.ListBox1);
    EXPECT_EQ(written(), "g masa2 * 0000 0\n");
    w.transport.receive("2\n");

    lobby.BitBtn5->click();
    written();
    w.transport.receive("ali[masa1] veli[]\n");
    lobby.ListBox2->setCurrentRow(0);
    pressEnter(lobby.ListBox2);  // "Masasına Otur"
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
}

TEST_F(LobbyKeyboardTest, TheLobbyComesBackWhereTheUserLeftIt) {
    open();
    const QPoint moved(40, 30);
    ASSERT_NE(lobby.pos(), moved);  // centred at first
    lobby.move(moved);
    w.session.lobby().JoinTable("masa1");  // entering a table closes the lobby
    w.transport.receive("g 1 11 ali(1500)\n");
    ASSERT_FALSE(lobby.isVisible());
    EXPECT_FALSE(w.settings.windowGeometry(zarn::app::RememberedWindow::Lobby).empty());

    Form3 nextRun{w.session, &w.table};
    nextRun.show();
    QApplication::processEvents();
    EXPECT_EQ(nextRun.pos(), moved);
}

}  // namespace
