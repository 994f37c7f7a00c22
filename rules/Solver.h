#pragma once
// Finds winning hands and lays them out on a rack so that the shared finishing check accepts them.
//
// A winning hand is 14 tiles (the fifteenth goes on the centre) that split into groups: sets of one
// value in three or four different colours, and runs of one colour of three or more consecutive
// values, where 1 may follow 13 (12-13-1) but never lead on to 2. Okeys (tiles with the okey's
// face) stand for any tile; false okeys are plain tiles with the okey's face. Or the 14 tiles are
// seven pairs of equal tiles, an okey pairing with anything.

#include <optional>
#include <vector>

#include "net/Protocol.h"
#include "rules/Faces.h"
#include "rules/HandEvaluation.h"

namespace zarn::rules {

using Group = std::vector<net::WireTile>;

/// Groups that use exactly the 14 tiles, runs in ascending order; nullopt when there are none.
std::optional<std::vector<Group>> solveGroups(const TileCounts& tiles, net::WireTile indicator);
/// Seven pairs that use exactly the 14 tiles; nullopt when there are none.
std::optional<std::vector<Group>> solvePairs(const TileCounts& tiles, net::WireTile indicator);

/// The tiles' equal pairs (in face order), the tiles left without a partner, and the okeys (which
/// pair with anything), for the okey given.
struct PairSplit {
    std::vector<Group> pairs;
    std::vector<net::WireTile> singles;
    int okeys = 0;
};
PairSplit splitIntoPairs(const TileCounts& tiles, net::WireTile okey);

/// A finish ready to send: the tile put on the centre, the whole rack and that tile's slot.
struct FinishPlan {
    net::WireTile tile;
    net::Rack rack{};
    int slot = -1;
    table::FinishResult result;
};

/// The best finish of a 15-tile hand (the most points for the others to lose), checked with the
/// shared finishing check; nullopt when the hand cannot finish. With doublesOnly only pairs count.
std::optional<FinishPlan> findFinish(const TileCounts& hand, net::WireTile indicator, bool doublesOnly);

/// Points each opponent loses for a finish of this kind: groups 2, pairs 4, doubled for an okey.
int finishPenalty(const table::FinishResult& result);

}  // namespace zarn::rules
