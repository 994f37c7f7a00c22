// The table window as the player meets it, offscreen: hints where the pointer rests, a board
// that starts clean at every table, "Başlat" with a damaged stored character, turn alerts that
// leave the keyboard alone, and the board zoomed to the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <array>
#include <string>

#include "net/Cp1254.h"
#include "net/Protocol.h"
#include "support/Wait.h"
#include "table/BoardGeometry.h"
#include "ui/BoardPictures.h"
#include "ui/HandEndPanel.h"
#include "ui/HowToPlay.h"
#include "ui/QtPorts.h"
#include "ui/TableWindowFixture.h"
#include "ui/TurnClock.h"
#include "ui/ChatPanel.h"
#include "ui/Unit1.h"
#include "ui/Unit6.h"

namespace {

namespace TilePosition = zarn::table::TilePosition;

class TableBoardTest : public zarn::testing::TableWindowFixture {
protected:
    void showAndConnect() {
        form.show();
        QApplication::processEvents();
        form.SetUpBoard();
        connect();
    }
    static QPoint centreOf(int place) {
        static const auto geometry = zarn::table::BoardGeometry::layout();
        const auto& p = geometry.places[static_cast<std::size_t>(place)];
        return {p.left + 20, p.top + 25};
    }
    // The mouse as the platform delivers it: through the window, at the board's zoom.
    void windowDrag(QPoint from, QPoint to) {
        QWindow* window = form.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(from));
        QTest::mouseMove(window, form.boardToWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(to));
    }
    // The pointer comes to rest at a point: it moves there, as a hand does, in more than one step.
    void hover(QPoint onBoard) {
        QTest::mouseMove(form.windowHandle(), form.boardToWindow(onBoard + QPoint(3, 3)));
        QTest::mouseMove(form.windowHandle(), form.boardToWindow(onBoard));
    }
    bool hasPicture(const QLabel* label) const { return !label->pixmap().isNull(); }
};

TEST_F(TableBoardTest, AfterCifteGitEveryDiscardPileShowsItsTilesWhereThePointerRests) {
    showAndConnect();
    receive(kSeatAndDeal);
    windowDrag(slot(0), centreOf(TilePosition::kOwnPile));  // the user throws the red 1
    receive("p 012 3\np 052 3\np 124 3\np 000 3\n");        // right, opposite and left throw
    ASSERT_EQ(session.table().state().TurnSeat, 1);
    prompts.yesNoAnswers = {true};
    QTest::mouseClick(form.Button3, Qt::LeftButton);  // "Çifte Git"
    ASSERT_EQ(transport.takeWritten(), "p 012 3\nd \n");

    const struct {
        int pile;
        QString hint;
    } piles[] = {
        {TilePosition::kOwnPile, QStringLiteral("K1 ")},
        {TilePosition::kRightPile, QStringLiteral("K5 ")},
        {TilePosition::kOppositePile, QStringLiteral("M12 ")},
        {TilePosition::kLeftPile, QStringLiteral("SO ")},
    };
    for (const auto& p : piles) {
        hover(centreOf(p.pile));
        EXPECT_TRUE(zarn::testing::waitUntil([&] {
            return QToolTip::isVisible() && QToolTip::text() == p.hint;
        })) << p.hint.toStdString()
            << " shown: " << QToolTip::text().toStdString();
    }
    hover(slot(3));  // a rack tile has no hint
    EXPECT_TRUE(zarn::testing::waitUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(TableBoardTest, ANewTableAndAGameEndLeaveNothingOfTheOldOnTheBoard) {
    showAndConnect();
    receive(
        "o 1 030\nk ben ali veli can 1500 1600 1700 1800 1 2 3 4\n"
        "t 011012022032052062072094104114124071072073074131\n");
    ASSERT_EQ(form.ScoreNameLabels[1]->text(), QStringLiteral("ali:"));
    ASSERT_TRUE(hasPicture(form.SeatPictures[2]));

    receive("c veli\n");  // the player across leaves: his name and picture go
    EXPECT_EQ(form.NameLabels[2]->text(), QString());
    EXPECT_FALSE(hasPicture(form.SeatPictures[2]));
    EXPECT_TRUE(hasPicture(form.SeatPictures[1]));

    receive("<> 0 7 7 7\n");  // a score reaches 0: the game is over
    for (QLabel* marker : form.Shapes) {
        EXPECT_FALSE(marker->isVisible());
    }
    EXPECT_EQ(form.Label3->text(), QString());
    EXPECT_TRUE(form.Button1->isVisible());

    // Another table: the seat answer must not bring the old table's panel back.
    session.EnterTable(zarn::net::TableEntryReply{}, "masa2");
    receive("o 2 030\n");
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(form.ScoreNameLabels[i]->text(), QString()) << i;
        EXPECT_EQ(form.ScoreLabels[i]->text(), QString()) << i;
        EXPECT_EQ(form.NameLabels[i]->text(), QString()) << i;
        EXPECT_FALSE(form.Shapes[i]->isVisible()) << i;
        EXPECT_FALSE(hasPicture(form.SeatPictures[i])) << i;
    }
    for (QLabel* tile : form.TilePictures) {
        EXPECT_FALSE(tile->isVisible());
    }
    EXPECT_EQ(form.Label3->text(), QString());
}

TEST(TableBoardToken, BaslatWithAStoredCharacterOutOfRangeStartsAsCharacter21) {
    zarn::testing::FakeSettings stored;
    stored.setText(zarn::app::keys::kTokenAddends, "01020304");
    stored.setText(zarn::app::keys::kHowToPlayShown, "1");
    zarn::testing::ClientFixture c(stored);
    zarn::ui::Form1 form(c.session);
    form.show();
    c.logIn("ben", "10203040");  // the login gives the token...
    c.transport.peerClose();     // ...and the connection goes
    const std::array<std::uint8_t, 4> given{0x10, 0x20, 0x30, 0x40};
    ASSERT_EQ(c.session.StartToken(), given);
    for (const char* character : {"99", "-1", "55", "kedi"}) {
        c.store.setText(zarn::app::keys::kCharacter, character);
        // Not connected: nothing goes out, so the token must stay where the server expects it.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(c.session.StartToken(), given) << character;
    }
    c.connect();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(c.transport.takeWritten(), "o 21 11223344\n");
    c.transport.receive("o 0 a b c d\n");  // table full: "Başlat" again, one step on
    c.store.setText(zarn::app::keys::kCharacter, "54");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(c.transport.takeWritten(), "o 54 12243648\n");
}

TEST(TableBoardScreen, AFullTableIsToldInARealMessageBox) {
    zarn::ui::QtPrompts prompts(nullptr);
    zarn::testing::ClientFixture c(&prompts);
    zarn::ui::Form1 form(c.session);
    prompts.setParentWidget(&form);
    form.show();
    c.connect();
    c.transport.receive("o 0 ali veli can ece\n");
    QMessageBox* box = nullptr;
    ASSERT_TRUE(zarn::testing::waitUntil(
        [&] { return (box = form.findChild<QMessageBox*>()) != nullptr && box->isVisible(); }));
    EXPECT_EQ(box->text(), QStringLiteral("Masa dolu! Şu anda ali, veli, can ve ece oyun oynuyor."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Zarn Okey"));
    EXPECT_TRUE(form.Button1->isVisible());  // still at the table, not seated
}

TEST(TableBoardScreen, StoredSwitchesOfTheWrongKindShowTheirDefaults) {
    const struct {
        const char* stored;
        bool checked;
    } cases[] = {{"0", false}, {"false", false}, {"1", true}, {"evet", true}, {"", true}, {"2", true}};
    for (const auto& c : cases) {
        zarn::testing::FakeSettings store;
        store.setText(zarn::app::keys::kSound, c.stored);
        store.setText(zarn::app::keys::kTurnAlert, c.stored);
        zarn::testing::ClientFixture client(store);
        zarn::ui::Form1 form(client.session);
        EXPECT_EQ(form.CheckBox5->isChecked(), c.checked) << c.stored;
        EXPECT_EQ(form.CheckBox3->isChecked(), c.checked) << c.stored;
    }
}

TEST_F(TableBoardTest, TheTurnAlertNeitherTakesTheKeyboardNorClosesThePicker) {
    QWidget elsewhere;  // another window the player is typing in
    auto* input = new QLineEdit(&elsewhere);
    showAndConnect();
    ASSERT_TRUE(form.CheckBox3->isChecked());
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    input->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));

    receive(kSeatAndDeal);  // the user starts: the turn alert runs
    ASSERT_TRUE(form.Shapes[0]->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &elsewhere);
    EXPECT_TRUE(input->hasFocus());

    // The character picker stays open over the table when the turn comes round again.
    windowDrag(slot(0), centreOf(TilePosition::kOwnPile));
    receive("p 012 3\n");
    zarn::ui::Form6 characters(session, &form);
    characters.Image17Click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&characters));
    receive("p 052 3\np 124 3\np 000 3\n");  // right, opposite, left: the user's turn again
    ASSERT_TRUE(form.Shapes[0]->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(characters.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &characters);
}

TEST_F(TableBoardTest, TheTurnClockCountsDownBesideTheMarkerAndWarnsInTheLastTenSeconds) {
    showAndConnect();
    EXPECT_FALSE(form.Clock1->isVisible());
    clock.now = 5000;
    receive(kSeatAndDeal);  // the user's first turn of the hand: 90 s and 30 s more
    ASSERT_TRUE(form.Clock1->isVisible());
    EXPECT_EQ(form.Clock1->text(), QStringLiteral("120"));
    EXPECT_LT((form.Clock1->geometry().center() - form.Shapes[0]->geometry().center()).manhattanLength(), 60);
    EXPECT_FALSE(form.Clock1->warning());
    sounds.played.clear();

    clock.now += 110'500;
    EXPECT_TRUE(zarn::testing::waitUntil([&] { return form.Clock1->text() == QStringLiteral("10"); }))
        << form.Clock1->text().toStdString();
    EXPECT_TRUE(form.Clock1->warning());
    // The ring is red now: look at its top, where the arc starts.
    const QImage ring = form.Clock1->grab().toImage();
    const QColor top = ring.pixelColor(ring.width() / 2, 4);
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.green(), 90);
    EXPECT_EQ(sounds.played, std::vector<zarn::app::GameSound>{zarn::app::GameSound::YourTurn});
    clock.now += 2000;  // one reminder a turn
    EXPECT_TRUE(zarn::testing::waitUntil([&] { return form.Clock1->text() == QStringLiteral("8"); }))
        << form.Clock1->text().toStdString();
    EXPECT_EQ(sounds.played.size(), 1u);

    // The server's warning sets the clock to its own count.
    receive(zarn::text::wire(
        "s <Sistem>-Sıra sizde: 15 saniye içinde oynamazsanız bu hamlenizi sistem yapacak.\n"));
    EXPECT_EQ(form.Clock1->text(), QStringLiteral("15"));

    // The turn passes: the clock follows the marker and starts again.
    windowDrag(slot(0), centreOf(TilePosition::kOwnPile));
    receive("p 012 3\n");
    ASSERT_TRUE(form.Shapes[1]->isVisible());
    EXPECT_LT((form.Clock1->geometry().center() - form.Shapes[1]->geometry().center()).manhattanLength(), 60);
    EXPECT_EQ(form.Clock1->text(), QStringLiteral("120"));

    receive("<> 0 7 7 7\n");  // the game ends: no clock
    EXPECT_FALSE(form.Clock1->isVisible());
}

TEST_F(TableBoardTest, TheOkeyIsMarkedOnTheRackAndNamedBesideTheIndicator) {
    showAndConnect();
    EXPECT_EQ(form.OkeyLabel->text(), QString());
    // The indicator is the black 1, so the black 2 (021) is the okey.
    receive(
        "o 1 030\nk ben b c d 1500 1600 1700 1800 0 0 0 0\n"
        "t 011021022032052062072094104114124071072073074131\n");
    EXPECT_EQ(form.OkeyLabel->text(), QStringLiteral("Okey: siyah 2"));
    EXPECT_TRUE(form.OkeyLabel->isVisible());
    const auto& tiles = session.table().tiles();
    const qreal ratio = form.Board->devicePixelRatioF() * form.zoom();
    int marked = 0;
    for (int s = 0; s < 15; ++s) {
        const int i = tiles.TileAtSlot(s);
        const QImage shown = form.TilePictures[static_cast<std::size_t>(i)]->pixmap().toImage();
        const QImage plain = zarn::ui::tilePicture(tiles.shownPicture(i), ratio).toImage();
        const bool isOkey = tiles.FormatTileCode(i) == "021";
        EXPECT_EQ(shown != plain, isOkey) << tiles.FormatTileCode(i);
        marked += shown != plain ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    receive("<> 0 7 7 7\n");
    EXPECT_EQ(form.OkeyLabel->text(), QString());
}

TEST_F(TableBoardTest, TheEndOfAHandIsToldBesideTheBoardAndTheSheetIsOneClickAway) {
    showAndConnect();
    clock.now = 1000;
    receive(kSeatAndDeal);
    windowDrag(slot(0), centreOf(TilePosition::kOwnPile));
    receive("p 012 3\n");  // the right-hand player's turn: he finishes
    const std::string rack = "011021031_041051061_071081091_101111121131000" + std::string(13, '_');
    receive("p 083 4 " + rack + " 4\n<> 19 21 19 19\n");
    const zarn::ui::HandEndPanel& panel = *form.HandPanel;
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Title->text(), QStringLiteral("1. el bitti"));
    EXPECT_EQ(panel.How->text(), QStringLiteral("b eli bitirdi (normal)."));
    EXPECT_EQ(panel.Points->text(),
              QStringLiteral("ben: 21 → 19 (−2)\nb: 21 → 21\nc: 21 → 19 (−2)\nd: 21 → 19 (−2)"));
    // It covers none of the places the player drags to or from.
    const auto geometry = zarn::table::BoardGeometry::layout();
    for (const auto& place : geometry.places) {
        EXPECT_FALSE(panel.geometry().intersects(QRect(place.left, place.top, 40, 50)));
    }

    QTest::mouseClick(panel.SheetButton, Qt::LeftButton);
    ASSERT_TRUE(form.Sheet->isVisible());
    ASSERT_EQ(form.Sheet->Table->rowCount(), 1);
    EXPECT_EQ(form.Sheet->Table->horizontalHeaderItem(1)->text(), QStringLiteral("b"));
    EXPECT_EQ(form.Sheet->Table->item(0, 0)->text(), QStringLiteral("21 → 19 (−2)"));

    // The next hand is dealt under it; it goes by itself.
    receive("t 011012022032052062072094104114124071072073074\n");
    EXPECT_TRUE(panel.isVisible());
    clock.now += zarn::ui::HandEndPanel::kShownMs;
    EXPECT_TRUE(zarn::testing::waitUntil([&] { return !panel.isVisible(); }));
}

TEST_F(TableBoardTest, WhileATileIsDraggedThePlacesWhereItMayGoLightUp) {
    showAndConnect();
    // The user holds the indicator's twin (011) and starts, holding fifteen tiles.
    receive(
        "o 1 030\nk ben b c d 1500 1600 1700 1800 0 0 0 0\n"
        "t 011011022032052062072094104114124071072073074131\n");
    const auto lit = [this] {
        return std::array<bool, 4>{form.DropOwnPile->isVisible(), form.DropCentre->isVisible(),
                                   form.DropIndicator->isVisible(), form.DropRack->isVisible()};
    };
    EXPECT_EQ(lit(), (std::array<bool, 4>{false, false, false, false}));
    QWindow* window = form.windowHandle();
    const QPoint away(560, 180);  // an empty spot on the table
    const auto& tiles = session.table().tiles();
    int twin = 0;
    while (tiles.FormatTileCode(tiles.TileAtSlot(twin)) != "011") {
        ++twin;
    }
    const int other = twin == 0 ? 1 : 0;
    const std::string otherCode = tiles.FormatTileCode(tiles.TileAtSlot(other));
    // The twin: throw it, or show it; the hand does not finish, so the centre stays dark.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(slot(twin)));
    QTest::mouseMove(window, form.boardToWindow(away));
    EXPECT_EQ(lit(), (std::array<bool, 4>{true, false, true, false}));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(away));
    EXPECT_EQ(lit(), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_TRUE(form.TilePictures[static_cast<std::size_t>(tiles.TileAtSlot(twin))]->geometry().contains(
        slot(twin)));  // a drop elsewhere snaps back
    EXPECT_EQ(transport.takeWritten(), "");
    // Another tile may only be thrown.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(slot(other)));
    QTest::mouseMove(window, form.boardToWindow(away));
    EXPECT_EQ(lit(), (std::array<bool, 4>{true, false, false, false}));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                        form.boardToWindow(centreOf(TilePosition::kOwnPile)));
    EXPECT_EQ(transport.takeWritten(), "p " + otherCode + " 3\n");
    receive("p " + otherCode +
            " 3\np 052 3\np 124 3\np 000 3\n");  // round the table to the user: draw or take
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                      form.boardToWindow(centreOf(TilePosition::kCentre)));
    QTest::mouseMove(window, form.boardToWindow(away));
    EXPECT_EQ(lit(), (std::array<bool, 4>{false, false, false, true}));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(away));
    EXPECT_EQ(lit(), (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(TableBoardTest, ATurnTheServerPlaysForTheUserShowsOnTheBoard) {
    showAndConnect();
    receive(kSeatAndDeal);  // the user holds fifteen and lets the time run out
    const auto& tiles = session.table().tiles();
    const auto onOwnPile = [&](const char* code) {
        const int top = tiles.TopOfPile(TilePosition::kOwnPile);
        return top != zarn::table::kNoTile && tiles.FormatTileCode(top) == code &&
               form.TilePictures[static_cast<std::size_t>(top)]->pos() ==
                   centreOf(TilePosition::kOwnPile) - QPoint(20, 25);
    };
    receive("p 012 3\n");  // the server throws the red 1 for the user
    EXPECT_TRUE(onOwnPile("012"));
    EXPECT_TRUE(form.Shapes[1]->isVisible());
    EXPECT_EQ(session.table().state().TurnPhase, 2);
    receive("p 052 3\np 124 3\np 000 3\n");  // round the table: the user's turn, fourteen tiles
    ASSERT_TRUE(form.Shapes[0]->isVisible());
    receive("p 101 1\np 101 3\n");  // again: a draw from the centre, then that tile thrown
    EXPECT_TRUE(onOwnPile("101"));
    EXPECT_TRUE(form.Shapes[1]->isVisible());
    EXPECT_EQ(form.Label3->text(), QStringLiteral("47"));
    int onRack = 0;
    for (int s = 0; s < 30; ++s) {
        onRack += tiles.TileAtSlot(s) != zarn::table::kNoTile ? 1 : 0;
    }
    EXPECT_EQ(onRack, 14);
}

TEST_F(TableBoardTest, HowToPlayOpensOnceByItselfAndWithF1) {
    store.setText(zarn::app::keys::kHowToPlayShown, "");  // a first run
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.Help->isVisible());
    form.SetUpBoard();  // the first table ever
    ASSERT_TRUE(form.Help->isVisible());
    EXPECT_EQ(form.Help->windowTitle(), QStringLiteral("Nasıl Oynanır"));
    ASSERT_EQ(form.Help->Steps.size(), 5u);
    for (const auto& step : form.Help->Steps) {
        EXPECT_FALSE(step.picture->pixmap().isNull());
        EXPECT_FALSE(step.text->text().isEmpty());
    }
    EXPECT_TRUE(form.Help->Steps[2].text->text().startsWith(QStringLiteral("Taş atmak")));
    form.Help->close();

    // Another run with the same settings: not by itself, only with F1.
    zarn::ui::Form1 next(session);
    next.show();
    QApplication::processEvents();
    next.SetUpBoard();
    EXPECT_FALSE(next.Help->isVisible());
    QApplication::setActiveWindow(&next);
    QTest::keyClick(&next, Qt::Key_F1);
    EXPECT_TRUE(next.Help->isVisible());
}

// The face a tile picture shows on the board, as its rack slot's code ("" for none).
std::string codeShownAt(zarn::ui::Form1& form, int slot) {
    static const auto geometry = zarn::table::BoardGeometry::layout();
    const auto& place = geometry.places[static_cast<std::size_t>(slot)];
    const qreal ratio = form.Board->devicePixelRatioF() * form.zoom();
    const auto& tiles = form.session().table().tiles();
    for (int i = 0; i < zarn::table::kTileCount; ++i) {
        const QLabel* picture = form.TilePictures[static_cast<std::size_t>(i)];
        if (!picture->isVisible() || picture->pos() != QPoint(place.left, place.top)) {
            continue;
        }
        const QImage shown = picture->pixmap().toImage();
        if (shown == zarn::ui::tilePicture(tiles.shownPicture(i), ratio).toImage() ||
            shown == zarn::ui::markedTilePicture(tiles.shownPicture(i), ratio).toImage()) {
            return tiles.FormatTileCode(i);
        }
        return "?";
    }
    return "";
}

std::string rackShown(zarn::ui::Form1& form) {
    std::string rack;
    for (int s = 0; s < TilePosition::kSlotCount; ++s) {
        const std::string code = codeShownAt(form, s);
        rack += (code.empty() ? std::string("___") : code) + (s == 14 ? " | " : " ");
    }
    return rack;
}

TEST_F(TableBoardTest, SeriDizLaysTheRackOutInGroupsAndLeavesTheFinishingTileReady) {
    showAndConnect();
    EXPECT_FALSE(form.ArrangeGroupsButton->isEnabled()) << "no hand, nothing to arrange";
    EXPECT_FALSE(form.ArrangePairsButton->isEnabled());
    // Indicator black 1: red 1-2-3, red 5-6-7, blue 9-10-11-12 and four 7s finish; the black 13
    // goes on the centre.
    receive(kSeatAndDeal);
    ASSERT_TRUE(form.ArrangeGroupsButton->isEnabled());
    transport.takeWritten();
    const std::string dealt = rackShown(form);

    QTest::mouseClick(form.ArrangeGroupsButton, Qt::LeftButton);
    EXPECT_EQ(rackShown(form), dealt) << "the tiles slide to their places; they do not jump";
    const std::string arranged =
        "012 022 032 ___ 052 062 072 ___ 094 104 114 124 ___ ___ 131 | "
        "071 072 073 074 ___ ___ ___ ___ ___ ___ ___ ___ ___ ___ ___ ";
    EXPECT_TRUE(zarn::testing::waitUntil([&] { return rackShown(form) == arranged; }))
        << rackShown(form);
    EXPECT_TRUE(form.GroupBox1->rve1->toPlainText().contains(
        QStringLiteral("Eliniz bitiyor: üst sıranın sağ ucundaki taşı ortaya bırakın.")));
    EXPECT_EQ(transport.takeWritten(), "") << "arranging is the player's own business";

    // Pairs, then groups again, and at once, while the tiles still slide, the tile at the end of
    // the upper row is taken to the centre: the press finds it at its new place and it finishes.
    QTest::mouseClick(form.ArrangePairsButton, Qt::LeftButton);
    QTest::mouseClick(form.ArrangeGroupsButton, Qt::LeftButton);
    ASSERT_NE(rackShown(form), arranged) << "still sliding";
    windowDrag(slot(14), centreOf(TilePosition::kCentre));
    EXPECT_EQ(transport.takeWritten(),
              "p 131 4 012022032_052062072_094104114124__131071072073074___________ 14\n");
}

TEST_F(TableBoardTest, CiftDizPutsPairsInColumnsAndArrangingWaitsForADragToEnd) {
    showAndConnect();
    // Two black 1s and two red 7s pair up; the indicator black 5 makes the black 6 the okey,
    // which pairs with the first tile that has no partner.
    receive(
        "o 1 030\nk ben b c d 1500 1600 1700 1800 0 0 0 0\n"
        "t 051011072094011104114124061022073074131032072052\n");
    transport.takeWritten();
    QTest::mouseClick(form.ArrangePairsButton, Qt::LeftButton);
    EXPECT_TRUE(zarn::testing::waitUntil([&] {
        return codeShownAt(form, 0) == "011" && codeShownAt(form, 15) == "011" &&
               codeShownAt(form, 1) == "072" && codeShownAt(form, 16) == "072";
    })) << rackShown(form);
    EXPECT_EQ(codeShownAt(form, 2), "131") << rackShown(form);
    EXPECT_EQ(codeShownAt(form, 17), "061") << "the okey pairs the first tile without a partner";
    EXPECT_EQ(codeShownAt(form, 3), "") << "a gap after the pairs";
    EXPECT_EQ(transport.takeWritten(), "");

    // While a tile is held, the buttons rest.
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(slot(0)));
    QTest::mouseMove(window, form.boardToWindow(slot(0) + QPoint(30, -40)));
    EXPECT_FALSE(form.ArrangeGroupsButton->isEnabled());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, form.boardToWindow(slot(0)));
    EXPECT_TRUE(form.ArrangeGroupsButton->isEnabled());
}

TEST_F(TableBoardTest, TheBoardZoomsToFitALaptopAndToFillALargeScreen) {
    showAndConnect();
    receive(kSeatAndDeal);
    const QRect board(0, 0, zarn::ui::Form1::kDesignWidth, zarn::ui::Form1::kDesignHeight);
    // A 1366 x 768 screen less a caption and a task bar; then a large screen.
    for (const QSize size : {QSize(1366, 690), QSize(2560, 1380)}) {
        form.resize(size);
        QApplication::processEvents();
        ASSERT_EQ(form.size(), size);
        const QRect shown(form.boardToWindow(board.topLeft()),
                          form.boardToWindow(board.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
        EXPECT_TRUE(form.rect().contains(shown)) << size.width();
        EXPECT_EQ(shown.height(), size.height()) << "the board fills the height";
        EXPECT_LE(std::abs(shown.center().x() - size.width() / 2), 1) << "centred";
        // What the player sees at a rack slot is the tile drawn there, at the zoom.
        const QImage screen = form.grab().toImage();
        const QColor margin = screen.pixelColor(2, size.height() / 2);
        EXPECT_EQ(margin, QColor(0, 128, 0));
        EXPECT_NE(screen.pixelColor(form.boardToWindow(slot(0))), QColor(0, 128, 0));
    }
    // The mouse still hits the design's places: a drag through the window discards.
    form.resize(700, 600);
    QApplication::processEvents();
    ASSERT_LT(form.zoom(), 0.75);
    transport.takeWritten();
    windowDrag(slot(0), centreOf(TilePosition::kOwnPile));
    EXPECT_EQ(transport.takeWritten(), "p 012 3\n");
    EXPECT_EQ(form.windowToBoard(form.boardToWindow(QPoint(500, 380))), QPoint(500, 380));
}

}  // namespace
