#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rules/HandEvaluation.h"

namespace zarn::table {
namespace {

// A rack written row by row. Tokens are separated by blanks and fill the row from its first slot:
// a colour letter and a value ("K12" is the red 12; S black, K red, Y green, M blue), "J" an okey
// (a tile with the okey's face), "X" a false okey, "_" an empty slot. A leading "!" marks the
// finishing tile.
struct Layout {
    net::Rack rack{};
    int finishingSlot = -1;
};

net::WireTile faceOf(std::string_view token, net::WireTile indicator) {
    if (token == "J") {
        return {indicator.value == 13 ? 1 : indicator.value + 1, indicator.colour};
    }
    if (token == "X") {
        return {0, 0};
    }
    const std::string letters = "SKYM";
    return {std::stoi(std::string(token.substr(1))), static_cast<int>(letters.find(token[0])) + 1};
}

net::WireTile tileFromToken(const std::string& token) {
    return faceOf(token, {});
}

Layout layout(const std::string& upper, const std::string& lower, net::WireTile indicator) {
    Layout result;
    for (int row = 0; row < 2; ++row) {
        std::istringstream tokens(row == 0 ? upper : lower);
        int slot = row * 15;
        for (std::string token; tokens >> token; ++slot) {
            if (token[0] == '!') {
                result.finishingSlot = slot;
                token.erase(0, 1);
            }
            if (token != "_") {
                result.rack[static_cast<std::size_t>(slot)] = faceOf(token, indicator);
            }
        }
    }
    return result;
}

// Lays the same rack out in a client tile set, each tile the first free record of its face.
int loadTileSet(TileSet& tiles, const Layout& hand, net::WireTile indicator) {
    tiles.IndicatorIndex = tiles.FindTileForCode(indicator);
    tiles.PlaceIndicator();
    for (int slot = 0; slot < 30; ++slot) {
        if (const auto& tile = hand.rack[static_cast<std::size_t>(slot)]) {
            const int index = tiles.FindTileForCode(*tile);
            EXPECT_NE(index, kNoTile) << "no record left for slot " << slot;
            if (index != kNoTile) {
                tiles[index].InHand = true;
                tiles[index].Position = slot;
            }
        }
    }
    return tiles.TileAtSlot(hand.finishingSlot);
}

struct Case {
    const char* name;
    const char* upper;
    const char* lower;
    FinishKind expected;
    const char* indicator = "M12";  // the blue 13 is the okey
    bool doubles = false;
};

constexpr auto kNone = FinishKind::None;
constexpr auto kGroups = FinishKind::Groups;
constexpr auto kPairs = FinishKind::Pairs;

// Every case runs through both entries, the server's wire rack and the client's tile set: they
// must agree, and the client's false okeys must be blank again afterwards.
void expectFinish(const Case& c) {
    SCOPED_TRACE(testing::Message() << c.name << " [" << c.upper << " / " << c.lower << "]");
    const net::WireTile indicator = tileFromToken(c.indicator);
    const Layout hand = layout(c.upper, c.lower, indicator);

    EXPECT_EQ(EvaluateFinish(hand.rack, indicator, hand.finishingSlot, c.doubles).kind, c.expected) << "wire";

    TileSet tiles;
    const int finishing = loadTileSet(tiles, hand, indicator);
    ASSERT_NE(finishing, kNoTile);
    EXPECT_EQ(EvaluateFinish(tiles, finishing, c.doubles).kind, c.expected) << "tile set";
    EXPECT_EQ(tiles[kFirstFalseOkey].Colour + tiles[kFirstFalseOkey].Value + tiles[kSecondFalseOkey].Colour +
                  tiles[kSecondFalseOkey].Value,
              0);
}

TEST(EvaluateFinishTest, GroupsAsLaidOut) {
    const Case cases[] = {
        {"full hand of runs and sets", "S1 S2 S3 _ K7 M7 Y7 _ Y10 Y11 Y12 Y13 _ !K9", "M4 M5 J", kGroups},
        // The check reads groups only; counting the hand's tiles is the caller's business.
        {"nothing but the finishing tile", "!K9", "", kGroups},
        {"a group of two", "K5 K6 _ !K9", "", kNone},
        {"a lone tile", "K5 _ !K9", "", kNone},
        {"set and run in one group", "K5 M5 Y5 S6 S7 S8 _ !K9", "", kNone},
        {"set and run split by a gap", "K5 M5 Y5 _ S6 S7 S8 _ !K9", "", kGroups},
        {"runs split by the row end", "_ _ _ _ _ _ _ _ _ _ _ _ K5 K6 K7", "K8 K9 K10 _ !S2", kGroups},
        {"a run broken by the row end", "_ _ _ _ _ _ _ _ _ _ _ _ _ K5 K6", "K7 _ !S2", kNone},
        {"runs split by the finishing tile", "K5 K6 K7 !S9 M1 M2 M3", "", kGroups},
        {"a run broken by the finishing tile", "K5 K6 !S9 K7 K8", "", kNone},
        {"finishing tile in the lower row", "K5 K6 K7 K8", "Y2 Y3 Y4 !S9", kGroups},
    };
    for (const Case& c : cases) {
        expectFinish(c);
    }
}

TEST(EvaluateFinishTest, Sets) {
    const Case cases[] = {
        {"three colours", "K5 M5 Y5 _ !S9", "", kGroups},
        {"four colours", "K5 M5 Y5 S5 _ !S9", "", kGroups},
        {"five with an okey", "K5 M5 J Y5 S5 _ !S9", "", kGroups},
        {"five without an okey repeats a colour", "K5 M5 Y5 S5 K5 _ !S9", "", kNone},
        {"same colour twice", "K5 M5 K5 _ !S9", "", kNone},
        {"same colour twice beside an okey", "K5 J K5 _ !S9", "", kNone},
        {"mixed values", "K5 M5 S6 _ !S9", "", kNone},
        {"okey among three", "K5 J S5 _ !S9", "", kGroups},
        {"two okeys and one tile", "J J S5 _ !S9", "", kGroups},
    };
    for (const Case& c : cases) {
        expectFinish(c);
    }
}

TEST(EvaluateFinishTest, Runs) {
    const Case cases[] = {
        {"ascending", "K5 K6 K7 K8 _ !S9", "", kGroups},
        {"descending", "K8 K7 K6 K5 _ !S9", "", kGroups},
        {"mixed colours", "K5 K6 M7 _ !S9", "", kNone},
        {"a repeated value", "K5 K5 K6 _ !S9", "", kNone},
        {"a gap in values", "K5 K6 K8 _ !S9", "", kNone},
        {"okey inside", "K5 J K7 _ !S9", "", kGroups},
        {"two okeys inside", "K3 J J K6 _ !S9", "", kGroups},
        {"okeys for the wrong gap", "K3 J J K7 _ !S9", "", kNone},
        // Nothing limits what an okey at either end stands for.
        {"okey first", "J K5 K6 _ !S9", "", kGroups},
        {"okey last", "K5 K6 J _ !S9", "", kGroups},
        {"okeys at both ends", "J K5 K6 J _ !S9", "", kGroups},
        {"okeys past the wrap", "K12 K13 J J _ !S9", "", kGroups},
        // ...but a 1 only opens or closes a run, okeys or not.
        {"okey before a 1", "J K1 K2 _ !S9", "", kNone},
        {"okey after 12-13-1", "K12 K13 K1 J _ !S9", "", kNone},
        {"1-2-3", "K1 K2 K3 _ !S9", "", kGroups},
        {"3-2-1", "K3 K2 K1 _ !S9", "", kGroups},
        // A false okey is the okey's own face, here the red 7, and never a joker.
        {"false okey as the red 7", "K6 X K8 _ !S9", "", kGroups, "K6"},
        {"false okey that is not the red 7", "K6 X K8 _ !S9", "", kNone},
        {"false okey beside the okey", "K6 X J _ !S9", "", kGroups, "K6"},
        {"false okey in a set", "S7 X M7 _ !Y9", "", kGroups, "K6"},
    };
    for (const Case& c : cases) {
        expectFinish(c);
    }
}

TEST(EvaluateFinishTest, RunsOverTheWrapFrom13To1) {
    const Case cases[] = {
        {"12-13-1", "K12 K13 K1 _ !S9", "", kGroups},
        {"13-1-2", "K13 K1 K2 _ !S9", "", kNone},
        {"1-13-12", "K1 K13 K12 _ !S9", "", kGroups},
        {"2-1-13", "K2 K1 K13 _ !S9", "", kNone},
        {"10-okey-12-13-1", "K10 J K12 K13 K1 _ !S9", "", kGroups},
        {"12-okey-1", "K12 J K1 _ !S9", "", kGroups},
        {"11-okey-okey-1", "K11 J J K1 _ !S9", "", kGroups},
        {"11-12-okey-1", "K11 K12 J K1 _ !S9", "", kGroups},
        {"okey-13-1", "J K13 K1 _ !S9", "", kGroups},
        {"1-okey-12", "K1 J K12 _ !S9", "", kGroups},
        {"1-okey-okey-11", "K1 J J K11 _ !S9", "", kGroups},
        {"1-13-okey-11", "K1 K13 J K11 _ !S9", "", kGroups},
        {"12-13-1-2", "K12 K13 K1 K2 _ !S9", "", kNone},
        {"a wrap needs one colour", "K12 K13 M1 _ !S9", "", kNone},
        // An okey after a 13 would be the 1; nothing can follow it.
        {"13-okey-2", "K13 J K2 _ !S9", "", kNone},
        {"13-okey-5", "K13 J K5 _ !S9", "", kNone},
        {"13-okey-1", "K13 J K1 _ !S9", "", kNone},
        {"1-okey-13", "K1 J K13 _ !S9", "", kNone},
        {"10-okey-okey-1", "K10 J J K1 _ !S9", "", kNone},
        // The okeys' own faces (black 1 and black 12 here) do not make the wrap for them.
        {"12-okey-okey-7, okey the 1", "K12 J J K7 _ !M9", "", kNone, "S13"},
        {"12-okey-okey, okey the 1", "K12 J J _ !M9", "", kGroups, "S13"},
        {"1-okey-okey-5, okey the 12", "K1 J J K5 _ !M9", "", kNone, "S11"},
    };
    for (const Case& c : cases) {
        expectFinish(c);
    }
}

TEST(EvaluateFinishTest, Pairs) {
    const char* sevenPairsUpper = "K5 S9 J Y2 M3 S11 S1 !K8";
    const char* sevenPairsLower = "K5 S9 Y4 Y2 M3 S11 S1 _";
    const Case cases[] = {
        {"seven pairs", sevenPairsUpper, sevenPairsLower, kPairs},
        {"seven pairs after going doubles", sevenPairsUpper, sevenPairsLower, kPairs, "M12", true},
        {"a tile under the finishing tile", sevenPairsUpper, "K5 S9 Y4 Y2 M3 S11 S1 K7", kNone},
        {"finishing tile in the lower row", "K5 S9 _", "K5 S9 !Y3", kPairs},
        {"colours differ", "K5 S9 _ !Y3", "M5 S9", kNone},
        {"values differ", "K5 S9 _ !Y3", "K6 S9", kNone},
        {"a tile without a partner", "K5 S9 Y7 !Y3", "K5 S9", kNone},
        {"an okey under any tile", "K5 Y4 !Y3", "K5 J", kPairs},
        {"two okeys together", "J K5 !Y3", "J K5", kPairs},
        {"two false okeys together", "X K5 !Y3", "X K5", kPairs},
        {"pairs side by side are no pairs", "K5 K5 S9 S9 !Y3", "", kNone},
        // Valid groups are taken first, unless the user went doubles.
        {"groups that are also pairs", "K5 M5 Y5 _ !S9", "K5 M5 Y5", kGroups},
        {"groups that are also pairs, doubles", "K5 M5 Y5 _ !S9", "K5 M5 Y5", kPairs, "M12", true},
        {"groups after going doubles", "K5 M5 Y5 _ !S9", "S1 S2 S3", kNone, "M12", true},
    };
    for (const Case& c : cases) {
        expectFinish(c);
    }
}

TEST(EvaluateFinishTest, ReportsAnOkeyAsTheFinishingTile) {
    const net::WireTile indicator{12, kBlue};
    const Layout withOkey = layout("K5 K6 K7 _ !J", "", indicator);
    EXPECT_EQ(EvaluateFinish(withOkey.rack, indicator, withOkey.finishingSlot, false),
              (FinishResult{FinishKind::Groups, true}));
    const Layout withFalseOkey = layout("K5 K6 K7 _ !X", "", indicator);
    EXPECT_EQ(EvaluateFinish(withFalseOkey.rack, indicator, withFalseOkey.finishingSlot, false),
              (FinishResult{FinishKind::Groups, false}));

    TileSet tiles;
    const int finishing = loadTileSet(tiles, withOkey, indicator);
    EXPECT_EQ(EvaluateFinish(tiles, finishing, false), (FinishResult{FinishKind::Groups, true}));
}

TEST(EvaluateFinishTest, GroupChecksReturnTheGroupLength) {
    const net::WireTile indicator{12, kBlue};
    const CheckRack rack =
        checkRackFromWire(layout("K3 K2 K1 _ K7 M7 Y7 S7 !S9 S5", "", indicator).rack, indicator);
    EXPECT_EQ(CheckRun(rack, 8, 0, RunDirection::Descending), 3);
    EXPECT_EQ(CheckRun(rack, 8, 0, RunDirection::Ascending), 0);
    EXPECT_EQ(CheckSet(rack, 8, 0), 0);
    EXPECT_EQ(CheckSet(rack, 8, 4), 4);
    EXPECT_EQ(CheckSet(rack, 8, 5), 3);  // a group starts wherever it is read
    EXPECT_EQ(CheckSet(rack, 8, 9), 0);  // the lone tile after the finishing tile
}

}  // namespace
}  // namespace zarn::table
