#pragma once
// The rules of one table's game, judged on the server's own state: the deal, every move, the
// finishing check, the indicator show, doubles and the scores. Pure state and rules; the engine
// turns the outcomes into lines. Seats here are 0..3 (absolute seats 1..4 on the wire).

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "net/Protocol.h"
#include "rules/Faces.h"
#include "rules/HandEvaluation.h"
#include "rules/Solver.h"

namespace zarn::server {

// The tile multiset and the finder of winning layouts are the shared rules'; the server names
// them as its own.
using rules::faceOf;
using rules::finishPenalty;
using rules::findFinish;
using rules::FinishPlan;
using rules::fullTileSet;
using rules::kFaceCount;
using rules::kFalseOkeyFace;
using rules::okeyFor;
using rules::solveGroups;
using rules::solvePairs;
using rules::TileCounts;
using rules::tileOfFace;

inline constexpr std::array<int, 4> kStartPoints{5, 7, 11, 21};
inline constexpr int kCentreAtDeal = 48;

class Game {
public:
    Game(bool pairedGame, int startPoints);

    /// A new game: every score back to the starting points, seat 0 deals first.
    void start(std::mt19937_64& rng);
    /// Deals a hand: 15 tiles to `starter`, 14 to the others, a numbered indicator, 48 in the centre.
    void deal(std::mt19937_64& rng, int starter);

    struct DrawResult {
        bool accepted = false;
        std::optional<net::WireTile> tile;  // empty when the pile ran out: the hand is replayed
    };
    DrawResult draw(int seat);
    bool take(int seat, net::WireTile tile);
    bool discard(int seat, net::WireTile tile);
    /// The finishing check on the rack the player sent; scores are charged when it passes.
    std::optional<table::FinishResult> finish(int seat, net::WireTile tile, const net::Rack& rack, int slot);
    bool showIndicator(int seat, net::WireTile tile);
    bool chooseDoubles(int seat);
    /// Whether the rack holds exactly the seat's tiles (what a shown rack must be).
    bool holdsExactly(int seat, const net::Rack& rack) const;

    int startPoints() const { return startPoints_; }
    const std::array<int, 4>& scores() const { return scores_; }
    std::array<int, 4>& scores() { return scores_; }
    bool over() const;

    bool handRunning() const { return handRunning_; }
    int turn() const { return turn_; }
    /// The turn seat holds 15 tiles and must discard or finish.
    bool mustDiscard() const { return racks_[static_cast<std::size_t>(turn_)].total() == 15; }
    net::WireTile indicator() const { return indicator_; }
    const TileCounts& rack(int seat) const { return racks_[static_cast<std::size_t>(seat)]; }
    const std::vector<net::WireTile>& centre() const { return centre_; }
    const std::vector<net::WireTile>& pile(int seat) const { return piles_[static_cast<std::size_t>(seat)]; }
    bool mayShowIndicator(int seat) const { return mayShow_[static_cast<std::size_t>(seat)]; }
    bool doubles(int seat) const { return doubles_[static_cast<std::size_t>(seat)]; }
    /// The hand's tiles wherever they lie (racks, centre, piles, indicator): all 106 while a hand runs.
    TileCounts allTiles() const;

    /// Lays out a hand as given instead of dealing one: for tests that script whole hands.
    void arrange(const std::array<std::vector<net::WireTile>, 4>& racks, std::vector<net::WireTile> centre,
                 net::WireTile indicator, int turn);

    static int leftOf(int seat) { return (seat + 3) % 4; }
    static int partnerOf(int seat) { return (seat + 2) % 4; }

private:
    bool isTurn(int seat) const { return handRunning_ && seat == turn_; }
    void charge(int seat, int points);  // each opponent of seat loses points, never below 0

    bool paired_;
    int startPoints_;
    std::array<int, 4> scores_{};
    bool handRunning_ = false;
    int turn_ = 0;
    net::WireTile indicator_;
    std::array<TileCounts, 4> racks_;
    std::vector<net::WireTile> centre_;  // drawn from the back
    std::array<std::vector<net::WireTile>, 4> piles_;
    std::array<bool, 4> mayShow_{};
    std::array<bool, 4> doubles_{};
};

}  // namespace zarn::server
