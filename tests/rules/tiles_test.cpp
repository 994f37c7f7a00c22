/*
 * Checks the client's tile set: how its records are numbered, which tile is the okey, and how
 * tiles are looked up by code, rack slot or pile. A record's place is its position, while its
 * stack order ranks it within a pile and a separate flag says whether it is in the hand. The tests
 * set these fields directly and then ask the lookups. Ties and taken copies get special attention,
 * because two records share each face.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/Tiles.h"

namespace zarn::table {
namespace {

// The record index of a numbered tile; copy 1 is the second copy.
int indexOf(int colour, int value, int copy = 0) {
    // The red 5 is 4 * 4 + 1 = 17 and its second copy 69; the blue 13 is 51 and 103.
    return (value - 1) * 4 + (colour - 1) + 52 * copy;
}

TEST(TileSetTest, RecordsAreNumberedByValueThenColourTwice) {
    const TileSet tiles;
    struct Case {
        int index, colour, value, picture;
    };
    // These are the ends of both numbered halves, where an index slip would show, and the two
    // false okeys behind them with no colour or value and a picture of their own.
    for (const Case& c :
         {Case{0, kBlack, 1, 0}, Case{1, kRed, 1, 1}, Case{51, kBlue, 13, 51}, Case{52, kBlack, 1, 0},
          Case{103, kBlue, 13, 51}, Case{104, 0, 0, 52}, Case{105, 0, 0, 52}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tiles[c.index].Colour, c.colour);
        EXPECT_EQ(tiles[c.index].Value, c.value);
        EXPECT_EQ(tiles[c.index].Picture, c.picture);
    }
    for (int i = 0; i < 52; ++i) {
        // At the start the two copies differ in nothing but their index.
        EXPECT_EQ(tiles[i], tiles[i + 52]) << i;
        EXPECT_EQ(tiles[i].Picture, (tiles[i].Value - 1) * 4 + tiles[i].Colour - 1) << i;
    }
    for (int i = 0; i < kTileCount; ++i) {
        EXPECT_EQ(tiles[i].Position, TilePosition::kNone);
        EXPECT_EQ(tiles[i].StackOrder, -1);
        EXPECT_FALSE(tiles[i].InHand || tiles[i].FaceDown);
    }
    EXPECT_EQ(tiles.IndicatorIndex, kNoTile);
}

TEST(TileSetTest, ColourLettersAndTileCodes) {
    // Colours count from 1 in this order.
    EXPECT_EQ(
        std::string({colourLetter(kBlack), colourLetter(kRed), colourLetter(kGreen), colourLetter(kBlue)}),
        "SKYM");
    const TileSet tiles;
    EXPECT_EQ(tiles.FormatTileCode(indexOf(kGreen, 7)), "073");
    // A code is two digits of value and one of colour. It does not tell the copies apart: this
    // second black 12 reads like the first.
    EXPECT_EQ(tiles.FormatTileCode(indexOf(kBlack, 12, 1)), "121");
    EXPECT_EQ(tiles.FormatTileCode(kFirstFalseOkey), "000");
}

TEST(TileSetTest, OkeyFollowsTheIndicatorAndOnlyCountsInTheHand) {
    struct Case {
        int indicatorColour, indicatorValue, okeyColour, okeyValue;
    };
    // The red 13 covers the wrap, as its okey is the red 1 and not a 14.
    for (const Case& c : {Case{kRed, 13, kRed, 1}, Case{kBlue, 5, kBlue, 6}, Case{kBlack, 1, kBlack, 2}}) {
        SCOPED_TRACE(testing::Message() << c.indicatorColour << "/" << c.indicatorValue);
        TileSet tiles;
        tiles.IndicatorIndex = indexOf(c.indicatorColour, c.indicatorValue);
        const int first = indexOf(c.okeyColour, c.okeyValue);
        const int second = indexOf(c.okeyColour, c.okeyValue, 1);
        EXPECT_FALSE(tiles.IsOkey(first));  // not in the hand
        tiles[first].InHand = tiles[second].InHand = true;
        EXPECT_TRUE(tiles.IsOkey(first));
        EXPECT_TRUE(tiles.IsOkey(second));
        // Neighbours of the okey in value or colour are ordinary tiles.
        const int otherColour = indexOf(c.okeyColour % 4 + 1, c.okeyValue);
        // The remainders keep the neighbour on a real tile: for the blue 6 the next colour wraps
        // from 4 to 1, the black 6.
        const int otherValue = indexOf(c.okeyColour, c.okeyValue % 13 + 1);
        tiles[otherColour].InHand = tiles[otherValue].InHand = true;
        EXPECT_FALSE(tiles.IsOkey(otherColour));
        EXPECT_FALSE(tiles.IsOkey(otherValue));
        // A false okey carries the okey's face during the check, yet never is one.
        tiles[kFirstFalseOkey].InHand = true;
        // Both false okeys change together, whether in the hand or not, which is why the first is
        // read for its colour and the second for its value.
        tiles.SetFalseOkeyFaces(true);
        EXPECT_EQ(tiles[kFirstFalseOkey].Colour, c.okeyColour);
        EXPECT_EQ(tiles[kSecondFalseOkey].Value, c.okeyValue);
        EXPECT_FALSE(tiles.IsOkey(kFirstFalseOkey));
        tiles.SetFalseOkeyFaces(false);
        EXPECT_EQ(tiles[kFirstFalseOkey].Colour, 0);
        EXPECT_EQ(tiles[kSecondFalseOkey].Value, 0);
    }
    // Without an indicator there is no okey, and asking about no tile at all is allowed and
    // answers no.
    TileSet noIndicator;
    noIndicator[0].InHand = true;
    EXPECT_FALSE(noIndicator.IsOkey(0));
    EXPECT_FALSE(noIndicator.IsOkey(kNoTile));
}

TEST(TileSetTest, RackStringWritesEverySlotInOrder) {
    TileSet tiles;
    tiles[indexOf(kRed, 5)].Position = 0;
    tiles[kSecondFalseOkey].Position = 16;
    // A tile takes three characters and an empty slot one, so the length varies: two tiles and 28
    // blanks make 34. Slot 16 is the second of the lower row, and no row break is written.
    const std::string expected = "052" + std::string(15, '_') + "000" + std::string(13, '_');
    EXPECT_EQ(tiles.RackString(), expected);
    EXPECT_EQ(tiles.RackString().size(), 34u);

    TileSet full;
    // Record i lies in slot i, so the string starts with the four 1s and the black 2. The position
    // alone puts a tile on the rack here; the hand flag stays unset.
    for (int slot = 0; slot < 30; ++slot) {
        full[slot].Position = slot;
    }
    full[kFirstFalseOkey].Position = TilePosition::kCentre;  // off the rack: not written
    EXPECT_EQ(full.RackString().size(), 90u);
    EXPECT_EQ(full.RackString().substr(0, 15), "011012013014021");
}

TEST(TileSetTest, TileAtSlotTakesTheLowestIndex) {
    TileSet tiles;
    // The higher index is placed first, so the answer cannot come from the order of placing. Piles
    // settle their ties the other way, by the higher index.
    tiles[70].Position = 4;
    tiles[12].Position = 4;
    EXPECT_EQ(tiles.TileAtSlot(4), 12);
    EXPECT_EQ(tiles.TileAtSlot(5), kNoTile);
}

TEST(TileSetTest, FindTileForCodeTakesTheFirstFreeRecord) {
    const int red5 = indexOf(kRed, 5);
    const int red5b = indexOf(kRed, 5, 1);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the cases work out
        // their indices again instead of using the two constants above.
        void (*arrange)(TileSet&);
        const char* code;
        int expected;
    };
    const Case cases[] = {
        {"plain", [](TileSet&) {}, "052", red5},
        {"first in hand", [](TileSet& t) { t[indexOf(kRed, 5)].InHand = true; }, "052", red5b},
        {"first in a pile", [](TileSet& t) { t[indexOf(kRed, 5)].Position = 33; }, "052", red5b},
        {"first is the indicator, not yet placed", [](TileSet& t) { t.IndicatorIndex = indexOf(kRed, 5); },
         "052", red5b},
        {"first lies on the indicator place", [](TileSet& t) { t[indexOf(kRed, 5)].Position = 31; }, "052",
         red5b},
        {"first lies on the centre: still free", [](TileSet& t) { t[indexOf(kRed, 5)].Position = 30; }, "052",
         red5},
        {"both taken",
         [](TileSet& t) {
             // Each copy is taken in a different way, one by the hand and one by a pile, and
             // either is enough to rule a record out.
             t[indexOf(kRed, 5)].InHand = true;
             t[indexOf(kRed, 5, 1)].Position = 35;
         },
         "052", kNoTile},
        {"false okey", [](TileSet&) {}, "000", kFirstFalseOkey},
        {"false okey, any colour digit", [](TileSet&) {}, "003", kFirstFalseOkey},
        {"false okey, 104 in hand", [](TileSet& t) { t[kFirstFalseOkey].InHand = true; }, "000",
         kSecondFalseOkey},
        {"false okey, 104 in a pile", [](TileSet& t) { t[kFirstFalseOkey].Position = 32; }, "000",
         kSecondFalseOkey},
        {"false okeys both taken",
         [](TileSet& t) {
             t[kFirstFalseOkey].InHand = true;
             t[kSecondFalseOkey].Position = 34;
         },
         "000", kNoTile},
        {"no such colour", [](TileSet&) {}, "055", kNoTile},
        {"not digits", [](TileSet&) {}, "0a2", kNoTile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case keeps one arrangement from leaking into the next.
        TileSet tiles;
        c.arrange(tiles);
        EXPECT_EQ(tiles.FindTileForCode(c.code), c.expected);
    }
}

TEST(TileSetTest, FailureReportNamesTheCodeAndDumpsEveryRecord) {
    EXPECT_EQ(tileNotFoundMessage("052"), "tasi bulamadik: 052");
    TileSet tiles;
    tiles[kFirstFalseOkey].InHand = true;
    const std::vector<std::string> lines = tiles.tileDumpLines();
    // The size is asserted first because the lines below are read by index, up to 104.
    ASSERT_EQ(lines.size(), 106u);
    EXPECT_EQ(lines[0], "i:0 rengi:1sayisi:1 benim:0");
    EXPECT_EQ(lines[51], "i:51 rengi:4sayisi:13 benim:0");
    // The last field follows the hand flag, set above for this record only.
    EXPECT_EQ(lines[104], "i:104 rengi:0sayisi:0 benim:1");
}

TEST(TileSetTest, PilesStackByOrder) {
    TileSet tiles;
    const int black3 = indexOf(kBlack, 3);
    const int black3b = indexOf(kBlack, 3, 1);
    const int red9 = indexOf(kRed, 9);
    tiles[black3b].Position = 32;
    tiles[black3b].StackOrder = 0;
    tiles[red9].Position = 32;
    tiles[red9].StackOrder = 1;
    // The top tile has the lowest index of the three (8, against 33 and 60), so only the stack
    // order can put it on top.
    tiles[black3].Position = 32;
    tiles[black3].StackOrder = 2;

    EXPECT_EQ(tiles.TopOfPile(32), black3);
    EXPECT_TRUE(tiles.IsCovered(black3b));
    EXPECT_TRUE(tiles.IsCovered(red9));
    EXPECT_FALSE(tiles.IsCovered(black3));
    EXPECT_EQ(tiles.TopOfPile(33), kNoTile);
    // Both black 3s lie in this pile; the lookup must give the upper one, not the first it meets.
    EXPECT_EQ(tiles.FindTileInPile({3, kBlack}, 32), black3);
    EXPECT_EQ(tiles.FindTileInPile({3, kBlack}, 35), kNoTile);  // the other pile holds none
    EXPECT_EQ(tiles.FindTileInPile({4, kBlack}, 32), kNoTile);

    // Equal orders: the higher index wins, in both lookups.
    tiles[black3].StackOrder = 0;
    // The red 9 has to leave the pile, or its order of 1 would still beat the two tied at 0.
    tiles[red9].Position = TilePosition::kNone;
    EXPECT_EQ(tiles.TopOfPile(32), black3b);
    EXPECT_EQ(tiles.FindTileInPile({3, kBlack}, 32), black3b);

    // A record without a pile order does not count as lying in the pile.
    tiles[black3b].StackOrder = -1;
    // The second black 3 still has position 32, but without an order it loses to the first, whose
    // order is 0.
    EXPECT_EQ(tiles.FindTileInPile({3, kBlack}, 32), black3);

    tiles[kSecondFalseOkey].Position = 33;
    tiles[kSecondFalseOkey].StackOrder = 0;
    // A false okey is looked up by its blank face, value and colour both 0.
    EXPECT_EQ(tiles.FindTileInPile({0, 0}, 33), kSecondFalseOkey);
}

TEST(TileSetTest, ClearBoardPlaceIndicatorAndFaceDown) {
    TileSet tiles;
    tiles.IndicatorIndex = indexOf(kGreen, 9);
    tiles[0].InHand = true;
    tiles[0].Position = 3;
    tiles.ToggleFaceDown(0);
    EXPECT_TRUE(tiles[0].FaceDown);
    EXPECT_EQ(tiles.shownPicture(0), kBlankPicture);
    tiles.ToggleFaceDown(0);
    EXPECT_EQ(tiles.shownPicture(0), 0);
    // The third toggle leaves the tile face down, so clearing the board has that flag to undo as
    // well as the hand, the slot, the pile and the borrowed faces.
    tiles.ToggleFaceDown(0);
    tiles[7].Position = 33;
    tiles[7].StackOrder = 4;
    tiles.SetFalseOkeyFaces(true);

    tiles.ClearBoard();
    // Only numbered tiles are compared with a new set here; the false okeys are looked at after
    // the indicator is placed.
    for (int i = 0; i < kNumberedTileCount; ++i) {
        EXPECT_EQ(tiles[i], TileSet()[i]) << i;
    }
    // The indicator's index must outlive the clearing, since placing it afterwards relies on that
    // index.
    EXPECT_EQ(tiles.IndicatorIndex, indexOf(kGreen, 9));

    tiles.PlaceIndicator();
    EXPECT_EQ(tiles[indexOf(kGreen, 9)].Position, TilePosition::kIndicator);
    EXPECT_EQ(tiles[kFirstFalseOkey].Colour, 0);
    EXPECT_EQ(tiles[kFirstFalseOkey].Value, 0);
}

}  // namespace
}  // namespace zarn::table
