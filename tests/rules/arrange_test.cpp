/*
 * Tests how arrangeRack lays a hand out on a rack of two rows of 15, either as sets and runs or as
 * pairs standing in columns. Hands come from written tile codes or a seeded generator. Each layout
 * is then read back from the rack by other code: EvaluateFinish for a finishing hand, and the two
 * tilesReadAs helpers for most of the rest. The reported count and the finishing flag therefore
 * have to match what really lies on the rack. The last test also compares the flag with the
 * solver's answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/Arrange.h"
#include "rules/Faces.h"
#include "rules/HandEvaluation.h"

namespace zarn::rules {
namespace {

using net::WireTile;

// A code is two digits of value and one of colour, so 052 is the 5 of colour 2. Codes start every
// 4 characters, and the bound at + 3 lets the last one end the string without a blank. Each code
// must parse, as the result is dereferenced unchecked.
std::vector<WireTile> parseTiles(const std::string& codes) {
    std::vector<WireTile> tiles;
    for (std::size_t at = 0; at + 3 <= codes.size(); at += 4) {
        tiles.push_back(*net::parseTileCode(codes.substr(at, 3)));
    }
    return tiles;
}

// Sorting makes two hands comparable whatever their order, with duplicates still counted. Each
// tile must have a face, or the dereference is invalid.
std::vector<int> facesOf(const std::vector<WireTile>& tiles) {
    std::vector<int> faces;
    for (const WireTile& t : tiles) {
        faces.push_back(*faceOf(t));
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

std::vector<WireTile> tilesOnRack(const net::Rack& rack) {
    std::vector<WireTile> tiles;
    for (const auto& slot : rack) {
        if (slot) {
            tiles.push_back(*slot);
        }
    }
    return tiles;
}

// Tiles the finishing check reads as groups: every run of adjacent tiles (split by empty slots
// and row ends) that is a set or a run counts whole.
int tilesReadAsGroups(const net::Rack& rack, WireTile indicator) {
    const table::CheckRack check = table::checkRackFromWire(rack, indicator);
    int grouped = 0;
    for (int s = 0; s < net::kRackSlots; ++s) {
        // A segment starts at a tile in the first column of a row or just after an empty slot. The
        // column test comes first, so slot 0 never looks at index -1, and slot 15 starts anew even
        // when slot 14 is filled.
        const bool startsSegment =
            rack[static_cast<std::size_t>(s)] && (s % 15 == 0 || !rack[static_cast<std::size_t>(s - 1)]);
        if (!startsSegment) {
            continue;
        }
        // One segment can be read as a set or as a run in either direction; taking the largest
        // result counts its tiles once.
        grouped += std::max({table::CheckSet(check, -1, s),
                             table::CheckRun(check, -1, s, table::RunDirection::Ascending),
                             table::CheckRun(check, -1, s, table::RunDirection::Descending)});
    }
    return grouped;
}

// Columns whose upper and lower tile make a pair (equal, or one of them an okey).
int tilesReadAsPairs(const net::Rack& rack, WireTile indicator) {
    const WireTile okey = okeyFor(indicator);
    int paired = 0;
    for (int c = 0; c < 15; ++c) {
        const auto& up = rack[static_cast<std::size_t>(c)];
        // The slot under column c is c + 15: column 4 joins slots 4 and 19.
        const auto& down = rack[static_cast<std::size_t>(c + 15)];
        if (up && down && (*up == *down || *up == okey || *down == okey)) {
            paired += 2;
        }
    }
    return paired;
}

struct Case {
    const char* name;
    std::string tiles;
    WireTile indicator;
    ArrangeKind kind;
    // Tiles in groups or pairs, without the finishing tile: a finishing hand of 15 gives 14.
    int grouped;
    bool finishing;
};

// Indicator 05 black (051): the okey is the black 6 (061); "000" is a false okey (a black 6).
TEST(Arrange, LaysOutTheMostTilesInGroupsOrPairs) {
    const ArrangeKind groups = ArrangeKind::Groups;
    const ArrangeKind pairs = ArrangeKind::Pairs;
    // In the first row 042 052 062 and 032 031 033 use six tiles, while 114 and 014 stay over. In
    // the first finishing row the groups have 3 + 4 + 4 + 3 = 14 tiles and 061 is left.
    const std::vector<Case> cases = {
        // A run taken greedily (red 3-4-5) would strand the set of 3s; the best uses both.
        {"run and set share no tile", "032 042 052 062 031 033 114 014", {5, 1}, groups, 6, false},
        {"okey completes a run", "052 062 061 094 111 013", {5, 1}, groups, 3, false},
        {"okey not spent where it adds nothing", "052 062 072 061 094", {5, 1}, groups, 3, false},
        {"false okey plays as the black 6", "041 051 000 094", {5, 1}, groups, 3, false},
        {"12-13-1 wraps, 13-1-2 does not", "122 132 012 022", {5, 1}, groups, 3, false},
        {"a run of fourteen, 1 to 13 and 1",
         "014 024 034 044 054 064 074 084 094 104 114 124 134 014",
         {5, 1},
         groups,
         14,
         false},
        {"nothing groups",
         "011 022 033 044 052 073 084 091 102 113 124 131 104 064",
         {5, 1},
         groups,
         0,
         false},
        {"fifteen tiles that finish: the okey is the one left for the centre",
         "011 021 031 012 022 032 042 073 083 093 103 114 124 134 061",
         {5, 1},
         groups,
         14,
         true},
        {"fifteen tiles that finish with a plain tile",
         "011 021 031 012 022 032 042 073 083 093 103 114 124 134 092",
         {5, 1},
         groups,
         14,
         true},
        {"seven pairs and one more",
         "011 011 022 022 033 033 044 044 052 052 063 063 074 074 081",
         {5, 1},
         pairs,
         14,
         true},
        {"an okey pairs a single; the other okey finishes",
         "011 011 022 022 033 033 044 044 052 052 063 063 074 061 061",
         {5, 1},
         pairs,
         14,
         true},
        {"pairs short of a finish",
         "011 011 022 022 033 044 052 063 074 081 092 103 114 121",
         {5, 1},
         pairs,
         4,
         false},
        {"two okeys pair each other", "011 011 061 061", {5, 1}, pairs, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WireTile> tiles = parseTiles(c.tiles);
        const Arrangement a = arrangeRack(tiles, c.indicator, c.kind);
        EXPECT_EQ(facesOf(tilesOnRack(a.rack)), facesOf(tiles)) << "the same tiles, none lost or made up";
        EXPECT_EQ(a.grouped, c.grouped);
        EXPECT_EQ(a.finishing, c.finishing);
        if (c.finishing) {
            // Fatal, because the finishing check below is meant for a tile in this slot; a failure
            // ends the whole test, not just this row.
            ASSERT_TRUE(a.rack[kFinishingSlot].has_value());
            const auto result = table::EvaluateFinish(a.rack, c.indicator, kFinishingSlot, c.kind == pairs);
            EXPECT_TRUE(result.finished()) << "the local finishing check accepts the layout";
        } else if (c.kind == groups) {
            // Recounts from the rack itself, so a correct number with groups touching each other
            // still fails.
            EXPECT_EQ(tilesReadAsGroups(a.rack, c.indicator), c.grouped) << "groups stand apart on the rack";
        } else {
            EXPECT_EQ(tilesReadAsPairs(a.rack, c.indicator), c.grouped) << "pairs stand in columns";
        }
    }
}

TEST(Arrange, KeepsTheOkeyForTheCentreAndASpareOkeyAtTheEnd) {
    const WireTile okey{6, 1};
    const Arrangement finish =
        arrangeRack(parseTiles("011 021 031 012 022 032 042 073 083 093 103 114 124 134 061"), {5, 1},
                    ArrangeKind::Groups);
    EXPECT_EQ(finish.rack[kFinishingSlot], okey) << "finishing with the okey counts double";

    const Arrangement spare = arrangeRack(parseTiles("052 062 072 061 094"), {5, 1}, ArrangeKind::Groups);
    // 052 062 072 is a run without help and the lone 094 cannot use the okey, so the okey goes to
    // slot 29, the last of the lower row.
    EXPECT_EQ(spare.rack[29], okey);
}

// Two hands that cannot be arranged: one whose indicator is the false okey, and one with three
// copies of a face. Nothing is grouped and no tile is dropped; the order is checked for the first
// hand only.
TEST(Arrange, UnreadableHandsKeepTheirOrder) {
    const std::vector<WireTile> badIndicator = parseTiles("011 021 031");
    const Arrangement a = arrangeRack(badIndicator, {0, 0}, ArrangeKind::Groups);
    EXPECT_EQ(a.rack[0], badIndicator[0]);
    EXPECT_EQ(a.rack[2], badIndicator[2]);
    EXPECT_EQ(a.grouped, 0);

    const std::vector<WireTile> threeOfAKind = parseTiles("011 011 011");
    const Arrangement b = arrangeRack(threeOfAKind, {5, 1}, ArrangeKind::Groups);
    EXPECT_EQ(tilesOnRack(b.rack).size(), 3u);
    EXPECT_EQ(b.grouped, 0);
}

// Hands built from random groups plus one more tile: whenever some tile can go on the centre
// leaving groups (or seven pairs), the arrangement lays that finish out and the finishing check
// takes it; and whatever it lays out reads back as the groups it reports.
TEST(Arrange, FindsEveryFinishTheSolverFinds) {
    // The seed is fixed and pick uses a plain remainder, not a standard distribution, whose
    // results differ between libraries, so a failing round number names the same hand on each run.
    std::mt19937_64 rng(20261215);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    int finishes = 0;
    for (int round = 0; round < 400; ++round) {
        const WireTile indicator{1 + pick(13), 1 + pick(4)};
        TileCounts hand;
        std::vector<WireTile> tiles;
        // Keeps hand and tiles in step and refuses a face already held kCopiesPerFace times. The
        // loops below test the size of tiles, so a refused tile only means another try, though it
        // can leave a group incomplete.
        const auto add = [&](WireTile t) {
            const int face = *faceOf(t);
            if (hand.count(face) >= kCopiesPerFace) {
                return false;
            }
            hand.add(face);
            tiles.push_back(t);
            return true;
        };
        while (tiles.size() < 14) {
            if (pick(2) == 0) {  // a run of 3 or 4
                const int colour = 1 + pick(4);
                const int start = 1 + pick(11);
                // pick(2) is drawn anew at each test of the condition. The first three values pass
                // either way, the fourth passes only on a 1, and a fifth never does, so the run
                // has 3 or 4 tiles. A start of 11 stops at 13.
                for (int v = start; v < start + 3 + pick(2) && v <= 13 && tiles.size() < 14; ++v) {
                    add({v, colour});
                }
            } else {  // a set of 3
                const int value = 1 + pick(13);
                for (int colour = 1; colour <= 3 && tiles.size() < 14; ++colour) {
                    add({value, colour});
                }
            }
        }
        // The extra tile may be any face, and the loop repeats until one is accepted.
        while (tiles.size() < 15) {
            add(tileOfFace(pick(kFaceCount)));
        }
        for (const bool pairsOnly : {false, true}) {
            const ArrangeKind kind = pairsOnly ? ArrangeKind::Pairs : ArrangeKind::Groups;
            const Arrangement a = arrangeRack(tiles, indicator, kind);
            ASSERT_EQ(facesOf(tilesOnRack(a.rack)), facesOf(tiles));
            bool solverFinishes = false;
            // Takes one tile of each face away in turn and asks the solver about the 14 left. rest
            // is copied afresh for each face, and remove fails for a face the hand lacks.
            for (int face = 0; face < kFaceCount && !solverFinishes; ++face) {
                TileCounts rest = hand;
                if (rest.remove(tileOfFace(face))) {
                    solverFinishes = pairsOnly ? solvePairs(rest, indicator).has_value()
                                               : solveGroups(rest, indicator).has_value();
                }
            }
            // Equality works both ways: a missed finish fails, and so does a finish the solver
            // does not find.
            EXPECT_EQ(a.finishing, solverFinishes) << "round " << round << (pairsOnly ? " pairs" : " groups");
            if (a.finishing) {
                ++finishes;
                EXPECT_TRUE(table::EvaluateFinish(a.rack, indicator, kFinishingSlot, pairsOnly).finished());
            } else if (!pairsOnly) {
                EXPECT_EQ(tilesReadAsGroups(a.rack, indicator), a.grouped) << "round " << round;
            }
        }
    }
    // Without this floor the test could pass while hardly ever reaching the finishing check. Both
    // kinds count, so 400 rounds allow up to 800.
    EXPECT_GT(finishes, 100) << "the generator should give many finishing hands";
}

}  // namespace
}  // namespace zarn::rules
