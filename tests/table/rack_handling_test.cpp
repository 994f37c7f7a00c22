// Picking up, dragging and dropping tiles, at the board's own coordinates.
#include <gtest/gtest.h>

#include "support/FakeTable.h"

namespace zarn::table {
namespace {

using Button = TableLogic::MouseButton;

int indexOf(int colour, int value, int copy = 0) {
    return (value - 1) * 4 + (colour - 1) + 52 * copy;
}

// The middle of a place (a rack slot, a pile), from the board's geometry.
Point middleOfSlot(int place) {
    static const BoardGeometry geometry = BoardGeometry::layout();
    const PlaceRect& r = geometry.places[static_cast<std::size_t>(place)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
const Point kCentre = middleOfSlot(TilePosition::kCentre);
const Point kIndicator = middleOfSlot(TilePosition::kIndicator);
const Point kOwnPile = middleOfSlot(TilePosition::kOwnPile);
const Point kLeftPile = middleOfSlot(TilePosition::kLeftPile);
constexpr Point kNowhere{60, 700};

/// The user at seat 1 of a game; the dealt hand lies in slots 0.. in record order.
struct RackFixture : zarn::testing::TableFixture {
    explicit RackFixture(const std::string& seatLine = "o 1 030",
                         const std::string& deal =
                             "t 011"
                             "012022032052062072094104114124071072073074131") {
        line(seatLine);
        line("k ali b c d 1 1 1 1 0 0 0 0");
        line(deal);
    }
    const TileRecord& at(int index) const { return logic.tiles()[index]; }
    void drag(int index, Point to) {
        const TileRecord& r = logic.tiles()[index];
        logic.Image1MouseDown(Button::Left, middleOfSlot(r.Position));
        logic.FollowPointer(to);
        logic.Image1MouseUp(to);
    }
    void dragFrom(Point from, Point to) {
        logic.Image1MouseDown(Button::Left, from);
        logic.Image1MouseUp(to);
    }
};

TEST(RackGeometry, PlacesComeFromThePicturesPositions) {
    const BoardGeometry g = BoardGeometry::layout();
    EXPECT_EQ(g.places[0], (PlaceRect{148, 188, 405, 455}));
    EXPECT_EQ(g.places[15], (PlaceRect{148, 188, 465, 515}));
    EXPECT_EQ(g.places[30], (PlaceRect{493, 533, 229, 279}));
    // The border column between slots 3 and 4 belongs to slot 3.
    EXPECT_EQ(g.places[3].right, g.places[4].left);
    EXPECT_EQ(g.placeAt({g.places[3].right, 430}), 3);
    EXPECT_EQ(g.placeAt({g.places[3].right + 1, 430}), 4);
    EXPECT_EQ(g.placeAt(kNowhere), -1);
    const auto partner = BoardGeometry::slotRects(kPartnerRackPicture);
    EXPECT_EQ(partner[0], (PlaceRect{36, 76, 93, 143}));
}

TEST(RackHandling, RearrangingInAnyPhaseAndTheBorderColumn) {
    RackFixture f;
    const int tile = f.logic.tiles().TileAtSlot(0);
    f.dragFrom(middleOfSlot(0), {148 + 40 * 3 + 40, 430});  // exactly on the 3|4 border: slot 3 is taken
    EXPECT_EQ(f.at(tile).Position, 0);                      // occupied: back home
    f.dragFrom(middleOfSlot(0), middleOfSlot(20));
    EXPECT_EQ(f.at(tile).Position, 20);
    f.dragFrom(middleOfSlot(20), {148 + 40 * 15, 490});  // the border column 14|... is slot 29's right edge
    EXPECT_EQ(f.at(tile).Position, 29);
    EXPECT_TRUE(f.host.sent.empty());

    RackFixture g("o 2 030");  // seat 2: the left neighbour starts, so it is not the user's turn
    ASSERT_EQ(g.logic.state().TurnPhase, 2);
    const int other = g.logic.tiles().TileAtSlot(0);
    g.dragFrom(middleOfSlot(0), middleOfSlot(25));  // still allowed, nothing sent
    EXPECT_EQ(g.at(other).Position, 25);
    g.dragFrom(middleOfSlot(25), kNowhere);
    EXPECT_EQ(g.at(other).Position, 25);
    EXPECT_TRUE(g.host.sent.empty());
    EXPECT_EQ(g.logic.DraggedTile(), kNoTile);
}

TEST(RackHandling, FaceDownTilesMoveButNeverLeaveTheRack) {
    RackFixture f;  // the user starts: TurnPhase 1
    const int tile = f.logic.tiles().TileAtSlot(1);
    f.logic.Image1MouseDown(Button::Right, middleOfSlot(1));
    EXPECT_TRUE(f.at(tile).FaceDown);
    EXPECT_EQ(f.logic.tiles().shownPicture(tile), kBlankPicture);
    f.dragFrom(middleOfSlot(1), kOwnPile);  // no discard
    f.dragFrom(middleOfSlot(1), kCentre);   // no finish
    EXPECT_EQ(f.at(tile).Position, 1);
    f.dragFrom(middleOfSlot(1), middleOfSlot(22));
    EXPECT_EQ(f.at(tile).Position, 22);
    EXPECT_TRUE(f.host.sent.empty());
    f.logic.Image1MouseDown(Button::Right, middleOfSlot(22));
    EXPECT_FALSE(f.at(tile).FaceDown);
}

TEST(RackHandling, DiscardOnlyWhenHoldingFifteen) {
    RackFixture f("o 2 030");  // seat 2: the left neighbour starts...
    f.line("p 082 3");         // ...and discards: the user holds fourteen and must draw or take
    ASSERT_EQ(f.logic.state().TurnPhase, 0);
    const int tile = f.logic.tiles().TileAtSlot(2);  // red 3
    f.dragFrom(middleOfSlot(2), kOwnPile);
    EXPECT_EQ(f.at(tile).Position, 2);
    f.dragFrom(kLeftPile, middleOfSlot(20));  // the user takes the red 8: fifteen
    ASSERT_EQ(f.logic.state().TurnPhase, 1);
    f.host.sent.clear();
    f.dragFrom(middleOfSlot(2), kOwnPile);
    EXPECT_EQ(f.at(tile).Position, TilePosition::kOwnPile);
    EXPECT_EQ(f.at(tile).StackOrder, 0);
    EXPECT_FALSE(f.at(tile).InHand);
    EXPECT_EQ(f.logic.state().TurnPhase, 2);
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"p 032 3\n"});
    // The pile's tiles cannot be picked up again.
    f.logic.Image1MouseDown(Button::Left, kOwnPile);
    EXPECT_EQ(f.logic.DraggedTile(), kNoTile);
}

TEST(RackHandling, TakingTheLeftDiscard) {
    RackFixture f("o 2 030");  // seat 2: the left neighbour is seat 1, who starts
    f.line("p 082 3");         // seat 1 discards the red 8 onto the user's left pile
    ASSERT_EQ(f.logic.state().TurnSeat, 1);
    ASSERT_EQ(f.logic.state().TurnPhase, 0);
    const int red8 = indexOf(kRed, 8);
    // On the indicator, a pile or the centre it goes back.
    for (Point target : {kIndicator, kOwnPile, kCentre}) {
        f.dragFrom(kLeftPile, target);
        EXPECT_EQ(f.at(red8).Position, TilePosition::kLeftPile);
    }
    EXPECT_TRUE(f.host.sent.empty());
    f.dragFrom(kLeftPile, middleOfSlot(20));
    EXPECT_EQ(f.at(red8).Position, 20);
    EXPECT_TRUE(f.at(red8).InHand);
    EXPECT_EQ(f.at(red8).StackOrder, -1);
    EXPECT_EQ(f.logic.state().TurnPhase, 1);
    EXPECT_FALSE(f.logic.state().MayShowIndicator);
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"p 082 2\n"});
}

TEST(RackHandling, LeftDiscardCannotBeTakenWhenHoldingFifteen) {
    RackFixture f("o 2 030");
    f.line("p 082 3");
    f.logic.Image12MouseDown(Button::Left);  // the user draws from the centre instead
    f.logic.Image12MouseUp(middleOfSlot(21));
    f.line("p 053 1");
    ASSERT_EQ(f.logic.state().TurnPhase, 1);
    f.dragFrom(kLeftPile, middleOfSlot(20));
    EXPECT_EQ(f.at(indexOf(kRed, 8)).Position, TilePosition::kLeftPile);
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"p *** 1\n"});
}

TEST(RackHandling, IndicatorShowOncePerHandWithItsPoints) {
    struct Case {
        const char* seatLine;
        std::array<int, 4> scores;
    };
    // A deal holding the other black 1, the indicator's twin; it lies in slot 14 (second copies last).
    const std::string deal =
        "t 011"
        "011022032052062072094104114124071072073074131";
    for (const Case& c : {Case{"o 1 030", {21, 20, 20, 20}}, Case{"o 1 130", {21, 20, 21, 20}}}) {
        SCOPED_TRACE(c.seatLine);
        RackFixture f(c.seatLine, deal);
        const int twin = indexOf(kBlack, 1, 1);
        const int slot = f.at(twin).Position;
        ASSERT_TRUE(TilePosition::isRackSlot(slot));
        f.dragFrom(middleOfSlot(slot), kIndicator);
        EXPECT_EQ(f.transcript.last(), "* Gösterge yapıldı. *");
        EXPECT_EQ(f.logic.state().Scores, c.scores);
        EXPECT_EQ(f.host.sent, std::vector<std::string>{"p 011 5\n"});
        EXPECT_EQ(f.at(twin).Position, slot);
        f.dragFrom(middleOfSlot(slot), kIndicator);  // a second time in the hand
        EXPECT_EQ(f.transcript.last(), "* Gösterge yapamazsınız! *");
        EXPECT_EQ(f.host.sent.size(), 1u);
    }
    RackFixture other("o 1 030", deal);
    other.dragFrom(middleOfSlot(1), kIndicator);  // not the indicator's face
    EXPECT_EQ(other.transcript.last(), "* Gösterge yapamazsınız! *");
}

// Red 1-3, red 5-7, blue 9-12 (the blue 12 in `blue12Slot`), the four 7s, and the black 13 in
// slot 13 to finish with.
// The default deal holds exactly these tiles; the user arranges them by dragging, as on the board.
void layOutFinishingRack(RackFixture& f, int blue12Slot) {
    const std::vector<std::pair<int, int>> wanted{{indexOf(kRed, 1), 0},    {indexOf(kRed, 2), 1},
                                                  {indexOf(kRed, 3), 2},    {indexOf(kRed, 5), 4},
                                                  {indexOf(kRed, 6), 5},    {indexOf(kRed, 7), 6},
                                                  {indexOf(kBlue, 9), 8},   {indexOf(kBlue, 10), 9},
                                                  {indexOf(kBlue, 11), 10}, {indexOf(kBlue, 12), blue12Slot},
                                                  {indexOf(kBlack, 7), 15}, {indexOf(kRed, 7, 1), 16},
                                                  {indexOf(kGreen, 7), 17}, {indexOf(kBlue, 7), 18},
                                                  {indexOf(kBlack, 13), 13}};
    const auto move = [&f](int tile, int slot) {
        f.dragFrom(middleOfSlot(f.at(tile).Position), middleOfSlot(slot));
        ASSERT_EQ(f.at(tile).Position, slot);
    };
    // The fifteen tiles fill the empty lower row first, so every later move lands on a free slot;
    // then the upper row's tiles go to their places, those of the lower row by way of the free
    // upper slots.
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        move(wanted[k].first, 15 + static_cast<int>(k));
    }
    std::vector<std::pair<int, int>> lower;
    for (const auto& [tile, slot] : wanted) {
        if (slot < 15) {
            move(tile, slot);
        } else {
            lower.emplace_back(tile, slot);
        }
    }
    std::vector<int> spare;  // the upper row's free slots
    for (int slot = 0; slot < 15; ++slot) {
        if (f.logic.tiles().TileAtSlot(slot) == kNoTile) {
            spare.push_back(slot);
        }
    }
    ASSERT_GE(spare.size(), lower.size());
    for (std::size_t k = 0; k < lower.size(); ++k) {
        move(lower[k].first, spare[k]);
    }
    for (const auto& [tile, slot] : lower) {
        move(tile, slot);
    }
    ASSERT_TRUE(f.host.sent.empty());
}

TEST(RackHandling, FinishingSendsTheWholeRackOnlyWhenItFinishes) {
    RackFixture f;
    layOutFinishingRack(f, 11);
    const int finisher = indexOf(kBlack, 13);
    f.dragFrom(middleOfSlot(13), kCentre);
    const std::string rack =
        "012022032_052062072_094104114124_131_"
        "071072073074" +
        std::string(11, '_');
    ASSERT_EQ(f.host.sent.size(), 1u);
    EXPECT_EQ(f.host.sent[0], "p 131 4 " + rack + " 13\n");
    EXPECT_FALSE(f.at(finisher).InHand);
    EXPECT_EQ(f.logic.finishingPicture(), finisher);
    EXPECT_EQ(f.logic.finishingPictureAt(), kCentre);

    // The same rack with the blue 12 out of its run: no finish, the tile goes back.
    RackFixture g;
    layOutFinishingRack(g, 20);
    g.dragFrom(middleOfSlot(13), kCentre);
    EXPECT_TRUE(g.host.sent.empty());
    EXPECT_EQ(g.transcript.last(), "* Malesef okey değil! *");
    EXPECT_EQ(g.at(indexOf(kBlack, 13)).Position, 13);
}

TEST(RackHandling, DrawingFromTheCentrePile) {
    RackFixture f("o 2 030");
    f.line("p 082 3");  // the turn comes to the user, who must draw or take
    // Onto an occupied slot, or onto no slot: back, nothing sent.
    for (Point target : {middleOfSlot(0), kNowhere}) {
        f.logic.Image12MouseDown(Button::Left);
        EXPECT_TRUE(f.logic.DraggingPile());
        f.logic.Image12MouseUp(target);
        EXPECT_FALSE(f.logic.DraggingPile());
    }
    EXPECT_TRUE(f.host.sent.empty());
    f.logic.Image12MouseDown(Button::Left);
    f.logic.FollowPointer(middleOfSlot(20));
    EXPECT_EQ(f.logic.dragPictureAt(), middleOfSlot(20));
    f.logic.Image12MouseUp(middleOfSlot(20));
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"p *** 1\n"});
    EXPECT_TRUE(f.logic.state().DrawPending);
    EXPECT_EQ(f.logic.state().DrawSlot, 20);

    // While the draw is pending nothing can be picked up: not a tile, not the pile.
    f.logic.Image1MouseDown(Button::Left, middleOfSlot(0));
    EXPECT_EQ(f.logic.DraggedTile(), kNoTile);
    f.logic.Image12MouseDown(Button::Left);
    EXPECT_FALSE(f.logic.DraggingPile());

    f.line("p 053 1");
    EXPECT_EQ(f.at(indexOf(kGreen, 5)).Position, 20);
    EXPECT_EQ(f.logic.state().TurnPhase, 1);
}

TEST(RackHandling, NothingBeforeTheGameStarts) {
    zarn::testing::TableFixture f;
    f.logic.Image1MouseDown(Button::Left, middleOfSlot(0));  // not seated: silent
    EXPECT_TRUE(f.prompts.messages.empty());
    f.line("o 1 030");
    f.logic.Image1MouseDown(Button::Left, middleOfSlot(0));
    f.logic.Image12MouseDown(Button::Left);
    EXPECT_EQ(f.prompts.messages, (std::vector<std::string>{"Oyun daha başlamadı!", "Oyun daha başlamadı!"}));
}

}  // namespace
}  // namespace zarn::table
