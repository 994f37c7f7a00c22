// How the end of a hand is told: the kind of finish read off the finisher's rack, and the sheet.
#include <gtest/gtest.h>

#include "net/Protocol.h"
#include "table/HandLog.h"

namespace zarn::table {
namespace {

// Black 1 is the indicator: the black 2 ("021") is the okey.
constexpr net::WireTile kIndicator{1, 1};

net::Rack rackOf(const std::string& tokens) {
    const auto rack = net::parseRackString(tokens);
    EXPECT_TRUE(rack.has_value()) << tokens;
    return rack.value_or(net::Rack{});
}

TEST(HandLog, TheFinishIsToldByItsKind) {
    const std::string pairsRow = "031052073094111132064";  // no run or set among them
    const struct {
        std::string rack;
        int slot;
        std::string told;
    } cases[] = {
        // Runs and a set, the black 4 put on the centre.
        {"011021031_041051061_071081091_101111121131000" + std::string(13, '_'), 4,
         "ali eli bitirdi (normal)."},
        // Seven pairs, the okey put on the centre.
        {pairsRow + "___021____" + pairsRow + "________", 10, "ali eli bitirdi (çift, okey atarak)."},
        // Seven pairs, the indicator's twin put on the centre.
        {pairsRow + "___011____" + pairsRow + "________", 10, "ali eli bitirdi (göstergeyle)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(finishText("ali", rackOf(c.rack), c.slot, kIndicator), c.told) << c.rack;
    }
}

TEST(HandLog, TheSheetKeepsTheScoredHandsOfOneGame) {
    HandLog log;
    const std::array<std::string, 4> names{"a", "b", "c", "d"};
    EXPECT_FALSE(log.scored(names, {7, 7, 7, 7}).has_value());  // no hand dealt yet
    log.dealt({7, 7, 7, 7}, kIndicator);
    const HandEnd replay = log.centreRanOut(names, {7, 6, 6, 6});
    EXPECT_FALSE(replay.scored);
    EXPECT_EQ(log.endCount(), 1);
    log.dealt({7, 6, 6, 6}, kIndicator);
    const auto end = log.scored(names, {5, 6, 4, 4});
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->number, 1);
    EXPECT_EQ(end->before, (std::array<int, 4>{7, 6, 6, 6}));
    EXPECT_EQ(end->how, "El bitti.");
    ASSERT_EQ(log.sheet().size(), 1u);
    log.newGame();
    EXPECT_TRUE(log.sheet().empty());
}

}  // namespace
}  // namespace zarn::table
