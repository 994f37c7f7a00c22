// The real table window, offscreen, with a scripted connection: its start-up, its close
// question, what it keeps between runs, the board drawn from the game's lines, the mouse on the
// tiles and the chat's keyboard shortcut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <memory>

#include "app/Messages.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"
#include "table/BoardGeometry.h"
#include "ui/BoardPictures.h"
#include "ui/ChatPanel.h"
#include "ui/TableWindowFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit5.h"

namespace {

using zarn::ui::Form1;

class TableWindowTest : public zarn::testing::TableWindowFixture {
protected:
    void startHand() {
        form.show();
        QApplication::processEvents();
        form.SetUpBoard();
        connect();
        receive(kSeatAndDeal);
    }
    static QRect boardRect() { return {0, 0, Form1::kDesignWidth, Form1::kDesignHeight}; }
    static QRect rectOf(const zarn::table::PlaceRect& p) {
        return QRect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
    }

    // Mouse on the board, in board coordinates. A press is released again, so no button stays
    // down for the tests after this one.
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(form.Board, button, Qt::NoModifier, at);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(form.Board, button, Qt::NoModifier, at);
    }
    void dragTo(QPoint from, QPoint to) {
        press(from);
        QMouseEvent move(QEvent::MouseMove, to, form.Board->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(form.Board, &move);
        QTest::mouseRelease(form.Board, Qt::LeftButton, Qt::NoModifier, to);
    }
};

TEST_F(TableWindowTest, AsDesigned) {
    EXPECT_EQ(form.size(), QSize(1000, 760));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zarn Okey - http://localhost"));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_TRUE(form.CheckBox5->isChecked());
    EXPECT_TRUE(form.CheckBox3->isChecked());
    EXPECT_FALSE(form.Image5->pixmap().isNull());

    // Every control lies on the board.
    const std::vector<QWidget*> controls{
        form.Image5,    form.Image2,          form.Image3,         form.Image4,    form.Image6,
        form.Image7,    form.Image8,          form.Image9,         form.Image10,   form.Image11,
        form.Image12,   form.Image13,         form.Button1,        form.Button2,   form.Button3,
        form.Button6,   form.BitBtn1,         form.GroupBox1,      form.GroupBox2, form.CheckBox3,
        form.CheckBox5, form.ShockwaveFlash1, form.Shapes[0],      form.Shapes[1], form.Shapes[2],
        form.Shapes[3], form.NameLabels[0],   form.RatingLabels[3]};
    for (const QWidget* c : controls) {
        EXPECT_TRUE(boardRect().contains(c->geometry())) << c->objectName().toStdString();
    }
    // The rack, the six frames and the edge-on racks stand apart; the buttons of each column too.
    const auto apart = [](const std::vector<QWidget*>& group) {
        for (std::size_t a = 0; a < group.size(); ++a) {
            for (std::size_t b = a + 1; b < group.size(); ++b) {
                EXPECT_FALSE(group[a]->geometry().intersects(group[b]->geometry()))
                    << group[a]->objectName().toStdString() << " / " << group[b]->objectName().toStdString();
            }
        }
    };
    apart({form.Image5, form.Image2, form.Image3, form.Image4, form.Image6, form.Image7, form.Image8,
           form.Image9, form.Image10, form.Image11, form.GroupBox1, form.GroupBox2, form.ShockwaveFlash1});
    apart({form.Button2, form.BitBtn1, form.ShockwaveFlash1, form.GroupBox2});
    apart({form.Button6, form.Button3, form.Button1, form.CheckBox3, form.CheckBox5, form.GroupBox2});
    // "Göster", "Çifte Git" and "Başlat" stand in that order down one column beside the rack.
    EXPECT_LT(form.Button6->y(), form.Button3->y());
    EXPECT_LT(form.Button3->y(), form.Button1->y());
    EXPECT_GE(form.Button6->x(), form.Image5->geometry().right());
    // Each place of the board lies on its picture: the slots on the rack, the piles in their frames.
    const auto geometry = zarn::table::BoardGeometry::layout();
    for (int s = 0; s < 30; ++s) {
        EXPECT_TRUE(form.Image5->geometry().contains(rectOf(geometry.places[static_cast<std::size_t>(s)])))
            << s;
    }
    namespace TilePosition = zarn::table::TilePosition;
    const struct {
        int place;
        QWidget* frame;
    } frames[] = {{TilePosition::kCentre, form.Image7},       {TilePosition::kIndicator, form.Image6},
                  {TilePosition::kOwnPile, form.Image10},     {TilePosition::kRightPile, form.Image11},
                  {TilePosition::kOppositePile, form.Image8}, {TilePosition::kLeftPile, form.Image9}};
    for (const auto& f : frames) {
        EXPECT_TRUE(f.frame->geometry().contains(rectOf(geometry.places[static_cast<std::size_t>(f.place)])))
            << f.frame->objectName().toStdString();
    }
    // The centre pile's pictures lie on its place; each turn marker points to its seat's side.
    EXPECT_EQ(form.Image12->geometry(), form.Image13->geometry());
    EXPECT_TRUE(form.Image7->geometry().contains(form.Image12->geometry()));
    const QPoint middle = form.Image7->geometry().center();
    EXPECT_GT(form.Shapes[0]->y(), middle.y() - 60);   // the user's, towards the rack
    EXPECT_GT(form.Shapes[1]->x(), middle.x());        // the right neighbour's
    EXPECT_LT(form.Shapes[2]->y(), middle.y());        // across
    EXPECT_LT(form.Shapes[3]->x(), form.Image6->x());  // the left neighbour's
    // The seat names: the user's below the centre, across above it, the neighbours at the sides.
    EXPECT_GT(form.NameLabels[0]->y(), form.NameLabels[2]->y());
    EXPECT_GT(form.NameLabels[1]->x(), form.NameLabels[3]->x());
}

TEST_F(TableWindowTest, SoundsOnlyWhileSesliIsChecked) {
    form.PlayGameSound(zarn::app::GameSound::Deal);
    form.CheckBox5->setChecked(false);
    form.PlayGameSound(zarn::app::GameSound::Finish);
    form.CheckBox5->setChecked(true);
    form.PlayGameSound(zarn::app::GameSound::YourTurn);
    EXPECT_EQ(sounds.played, (std::vector<zarn::app::GameSound>{zarn::app::GameSound::Deal,
                                                                zarn::app::GameSound::YourTurn}));
}

TEST_F(TableWindowTest, TheSwitchesAreKeptBetweenRuns) {
    form.CheckBox5->click();
    form.CheckBox3->click();
    {
        Form1 next(session);
        EXPECT_FALSE(next.CheckBox5->isChecked());
        EXPECT_FALSE(next.CheckBox3->isChecked());
        next.PlayGameSound(zarn::app::GameSound::Deal);  // "Sesli" is off from the start
        EXPECT_TRUE(sounds.played.empty());
        next.CheckBox3->click();
    }
    Form1 third(session);
    EXPECT_FALSE(third.CheckBox5->isChecked());
    EXPECT_TRUE(third.CheckBox3->isChecked());
}

TEST_F(TableWindowTest, MaximisedUnlessAPlaceWasKept) {
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.isMaximized());  // nothing stored: the first run is maximised

    form.showNormal();
    const QRect normal(40, 30, 1020, 770);
    form.setGeometry(normal);
    form.close();
    {
        Form1 next(session);
        next.show();
        QApplication::processEvents();
        EXPECT_TRUE(next.firstActivationDone());
        EXPECT_FALSE(next.isMaximized());
        EXPECT_EQ(next.geometry(), normal);
        next.showMaximized();
        next.close();
    }
    Form1 third(session);
    third.show();
    QApplication::processEvents();
    EXPECT_TRUE(third.isMaximized());
    EXPECT_EQ(third.normalGeometry(), normal);  // the size to come back to is kept with the state
}

TEST_F(TableWindowTest, AKeptPlaceOffEveryScreenComesBackIntoView) {
    // Saved when a second screen stood far to the right; that screen is gone now.
    QWidget elsewhere;
    elsewhere.setGeometry(6000, 4000, 1000, 760);
    settings.setWindowGeometry(zarn::app::RememberedWindow::Table,
                               elsewhere.saveGeometry().toBase64().toStdString());
    Form1 next(session);
    next.show();
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(next.isMaximized());  // the kept size stays...
    EXPECT_EQ(next.size(), QSize(1000, 760));
    EXPECT_TRUE(screen.intersects(next.frameGeometry()));  // ...but on a screen that is there
}

TEST_F(TableWindowTest, ADamagedKeptPlaceIsIgnored) {
    settings.setWindowGeometry(zarn::app::RememberedWindow::Table, "bm90IGEgZ2VvbWV0cnk=");
    Form1 next(session);
    next.show();
    QApplication::processEvents();
    EXPECT_TRUE(next.isMaximized());
}

TEST_F(TableWindowTest, F6AndCtrlLPutTheFocusIntoTheChatInput) {
    form.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&form);
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_F6), QKeyCombination(Qt::CTRL, Qt::Key_L)}) {
        form.Button2->setFocus();
        ASSERT_FALSE(form.Edit1->hasFocus());
        QTest::keyClick(form.Button2, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(form.Edit1->hasFocus()) << QKeySequence(keys).toString().toStdString();
    }
}

TEST_F(TableWindowTest, ThePartnerRackComesBackWhereTheUserLeftIt) {
    const QPoint centred = [this] {
        zarn::ui::Form5 partner(session, &form);
        partner.ShowRackWindow(zarn::table::PartnerRackModel{});
        const QPoint firstPlace = partner.pos();
        partner.move(firstPlace + QPoint(-40, 45));
        QTest::mouseClick(partner.Button1, Qt::LeftButton);
        EXPECT_FALSE(partner.isVisible());
        return firstPlace;
    }();
    zarn::ui::Form5 nextRun(session, &form);
    nextRun.ShowRackWindow(zarn::table::PartnerRackModel{});
    EXPECT_EQ(nextRun.pos(), centred + QPoint(-40, 45));
}

TEST_F(TableWindowTest, FirstActivationRunsOnce) {
    int loads = 0;
    int sessions = 0;
    form.onFirstActivation = [&loads] { ++loads; };
    form.runSession = [&] {
        EXPECT_EQ(loads, 1);  // pictures and sounds come before the login
        ++sessions;
    };
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.firstActivationDone());
    form.FirstActivation();  // a second activation changes nothing
    QApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(sessions, 1);
}

TEST_F(TableWindowTest, ClosingDuringAGameAsksFirst) {
    form.show();
    QApplication::processEvents();
    connect();
    receive("o 2 030\n");  // seated at seat 2: in a game
    ASSERT_TRUE(session.table().state().playing());
    prompts.yesNoAnswers = {false};
    form.close();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "Onaylayınız|" + zarn::ui::closeQuestionText().toStdString());
    EXPECT_NE(prompts.questions[0].find("kitlenecek.\n\nÇıkmak istediğinizden emin misiniz?"),
              std::string::npos);
    EXPECT_TRUE(form.isVisible());
    receive("u 6\n");  // the game is over
    form.close();      // not playing: no question
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(session.channel().shuttingDown());
}

TEST_F(TableWindowTest, EndOfConnectionShowsItsMessageAndCloses) {
    connect();
    receive("z 4\nz 2\ns <a> sonra\n");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], zarn::app::messages::kEndedByAdministrator);
    EXPECT_FALSE(session.channel().isActive());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zarn Okey - http://localhost - Bağlantı kesildi"));
}

TEST_F(TableWindowTest, BoardShowsTheDealAtThePlaces) {
    startHand();
    const auto geometry = zarn::table::BoardGeometry::layout();
    const auto& tiles = session.table().tiles();
    int shown = 0;
    for (int i = 0; i < zarn::table::kTileCount; ++i) {
        QLabel* picture = form.TilePictures[static_cast<std::size_t>(i)];
        const int position = tiles[i].Position;
        EXPECT_EQ(picture->isVisible(), position != -1) << i;
        if (position != -1) {
            const auto& place = geometry.places[static_cast<std::size_t>(position)];
            EXPECT_EQ(picture->geometry(), QRect(place.left, place.top, 40, 50)) << i;
            ++shown;
        }
    }
    EXPECT_EQ(shown, 16);  // fifteen in the hand and the indicator
    EXPECT_EQ(form.NameLabels[0]->text(), QStringLiteral("ben"));
    EXPECT_EQ(form.RatingLabels[1]->text(), QStringLiteral("(1600)"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("48"));
    EXPECT_TRUE(form.Shapes[0]->isVisible());
    EXPECT_FALSE(form.Shapes[1]->isVisible());
    EXPECT_FALSE(form.Button1->isVisible());
}

TEST_F(TableWindowTest, MouseOnTheRackSendsTheMoves) {
    startHand();
    transport.takeWritten();
    const auto& tiles = session.table().tiles();
    const int first = tiles.TileAtSlot(0);
    // The border column between slots 3 and 4 is slot 3's: taken, so the tile goes back.
    dragTo(slot(0), QPoint(148 + 40 * 4, 430));
    EXPECT_EQ(tiles[first].Position, 0);
    dragTo(slot(0), slot(20));
    EXPECT_EQ(tiles[first].Position, 20);
    EXPECT_EQ(form.TilePictures[static_cast<std::size_t>(first)]->pos(), QPoint(148 + 40 * 5, 465));
    // Right button: face down; it cannot be discarded then.
    click(slot(20), Qt::RightButton);
    EXPECT_TRUE(tiles[first].FaceDown);
    dragTo(slot(20), QPoint(689, 350));
    EXPECT_EQ(tiles[first].Position, 20);
    click(slot(20), Qt::RightButton);
    dragTo(slot(20), QPoint(689, 350));  // the user's pile: a discard
    EXPECT_EQ(tiles[first].Position, zarn::table::TilePosition::kOwnPile);
    EXPECT_EQ(transport.takeWritten(), "p 012 3\n");
    EXPECT_EQ(session.table().state().TurnPhase, 2);
    // The server confirms; the right neighbour has the turn and its marker shows.
    receive("p 012 3\n");
    EXPECT_TRUE(form.Shapes[1]->isVisible());
}

TEST_F(TableWindowTest, CentrePileDrawLandsWhereItWasDropped) {
    form.show();
    QApplication::processEvents();
    form.SetUpBoard();
    connect();
    receive(
        "o 2 030\nk a ben c d 1 1 1 1 0 0 0 0\n"
        "t 011012022032052062072094104114124071072073074\np 131 3\n");
    ASSERT_EQ(session.table().state().TurnPhase, 0);
    transport.takeWritten();
    dragTo(QPoint(513, 254), slot(0));  // occupied: back, nothing sent
    EXPECT_EQ(transport.takeWritten(), "");
    EXPECT_EQ(form.Image12->pos(), QPoint(493, 229));
    dragTo(QPoint(513, 254), slot(22));
    EXPECT_EQ(transport.takeWritten(), "p *** 1\n");
    click(slot(0));  // nothing moves while the draw is pending
    EXPECT_EQ(session.table().DraggedTile(), zarn::table::kNoTile);
    receive("p 053 1\n");
    const int drawn = session.table().tiles().TileAtSlot(22);
    ASSERT_NE(drawn, zarn::table::kNoTile);
    EXPECT_EQ(form.TilePictures[static_cast<std::size_t>(drawn)]->pos(), QPoint(148 + 40 * 7, 465));
}

TEST_F(TableWindowTest, AnotherPlayersFinishShowsTheWinningRack) {
    zarn::ui::Form5 partner(session, &form);
    startHand();
    dragTo(slot(0), QPoint(689, 350));  // the user discards the red 1...
    receive("p 012 3\n");               // ...the server confirms: the right neighbour's turn
    const std::string rack =
        "011021031_041051061_071081091_101111121"
        "131000" +
        std::string(13, '_');
    receive("p 083 4 " + rack + " 4\n");
    EXPECT_TRUE(partner.isVisible());
    EXPECT_EQ(partner.windowTitle(), QStringLiteral("Istaka - [b]"));
    EXPECT_EQ(partner.size(), QSize(673, 284));
    int shown = 0;
    for (QLabel* tile : partner.TilePictures) {
        shown += tile->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(shown, 14);
    // The black 4 from slot 4 stands on the finishing spot; slot 4 itself stays empty.
    EXPECT_EQ(partner.TilePictures[12]->pos(), QPoint(312, 16));
    EXPECT_FALSE(partner.CloseAllowed());
    QTest::mouseClick(partner.Button1, Qt::LeftButton);
    EXPECT_FALSE(partner.isVisible());
    EXPECT_FALSE(session.table().partnerRack().shown);
}

}  // namespace
