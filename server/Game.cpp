/*
 * Holds one hand of the tile game as four racks, a centre, four discard piles and an indicator,
 * and judges the moves on them. A turn has two phases told apart by the size of the rack: with 14
 * tiles the seat draws or takes, with 15 it discards or finishes. Accepted moves only shift a tile
 * from one place to another, and a refused move changes nothing. A hand ends with a finish or with
 * the centre running out, and from then on moves are refused until deal or arrange sets up the
 * next one.
 */
#include "server/Game.h"

#include <algorithm>

#include "rules/Solver.h"
#include "server/Shuffle.h"

namespace zarn::server {

Game::Game(bool pairedGame, int startPoints) : paired_(pairedGame), startPoints_(startPoints) {
    // The scores must be filled before start as well: left at zero they would make over() true for
    // a game that has not begun.
    scores_.fill(startPoints);
}

void Game::start(std::mt19937_64& rng) {
    scores_.fill(startPoints_);
    deal(rng, 0);
}

void Game::deal(std::mt19937_64& rng, int starter) {
    std::vector<net::WireTile> tiles = fullTileSet();
    // The server's own shuffle (server/Shuffle.h): the same seed deals the same hands everywhere.
    shuffleInPlace(tiles, rng);
    // The indicator is the first numbered tile of the shuffled set, never a false okey.
    const auto numbered =
        std::find_if(tiles.begin(), tiles.end(), [](net::WireTile t) { return t.value != 0; });
    // The indicator moves to the front so that dealing can simply go on from index 1. A false okey
    // that was in front takes the indicator's old place and is dealt or drawn like any other tile.
    std::iter_swap(tiles.begin(), numbered);
    indicator_ = tiles.front();
    std::size_t next = 1;
    for (int k = 0; k < 4; ++k) {
        const int seat = (starter + k) % 4;
        TileCounts& rack = racks_[static_cast<std::size_t>(seat)];
        rack = TileCounts();
        const int count = seat == starter ? 15 : 14;
        for (int n = 0; n < count; ++n) {
            rack.add(tiles[next++]);
        }
    }
    // Of the 106 tiles, one is the indicator and 15 + 14 + 14 + 14 = 57 are on the racks, so
    // indexes 58 to 105 remain, which are the 48 of kCentreAtDeal.
    centre_.assign(tiles.begin() + static_cast<std::ptrdiff_t>(next), tiles.end());
    for (auto& pile : piles_) {
        pile.clear();
    }
    mayShow_.fill(true);
    doubles_.fill(false);
    turn_ = starter;
    handRunning_ = true;
}

void Game::arrange(const std::array<std::vector<net::WireTile>, 4>& racks, std::vector<net::WireTile> centre,
                   net::WireTile indicator, int turn) {
    for (std::size_t s = 0; s < 4; ++s) {
        racks_[s] = TileCounts::of(racks[s]);
        piles_[s].clear();
    }
    centre_ = std::move(centre);
    indicator_ = indicator;
    mayShow_.fill(true);
    doubles_.fill(false);
    turn_ = turn;
    handRunning_ = true;
}

Game::DrawResult Game::draw(int seat) {
    if (!isTurn(seat) || mustDiscard()) {
        return {};
    }
    mayShow_[static_cast<std::size_t>(seat)] = false;
    // The draw that would take the last tile ends the hand instead: it is dealt again, and the
    // player who found the centre empty starts.
    if (centre_.size() <= 1) {
        // The turn stays with this seat, so turn() still names the starter of the next deal. An
        // accepted result without a tile is how the caller learns that it has to deal; no score
        // changes.
        handRunning_ = false;
        return {true, std::nullopt};
    }
    const net::WireTile tile = centre_.back();
    centre_.pop_back();
    racks_[static_cast<std::size_t>(seat)].add(tile);
    return {true, tile};
}

bool Game::take(int seat, net::WireTile tile) {
    if (!isTurn(seat) || mustDiscard()) {
        return false;
    }
    std::vector<net::WireTile>& left = piles_[static_cast<std::size_t>(leftOf(seat))];
    // Only the newest discard of the left neighbour can be taken, and the tile the client names
    // must match it, so a client with an outdated view is refused.
    if (left.empty() || !(left.back() == tile)) {
        return false;
    }
    left.pop_back();
    racks_[static_cast<std::size_t>(seat)].add(tile);
    mayShow_[static_cast<std::size_t>(seat)] = false;
    return true;
}

bool Game::discard(int seat, net::WireTile tile) {
    // The removal comes last in the condition because it changes the rack: it may run only once
    // turn and phase are known to be right.
    if (!isTurn(seat) || !mustDiscard() || !racks_[static_cast<std::size_t>(seat)].remove(tile)) {
        return false;
    }
    piles_[static_cast<std::size_t>(seat)].push_back(tile);
    turn_ = (turn_ + 1) % 4;
    return true;
}

bool Game::holdsExactly(int seat, const net::Rack& rack) const {
    const std::optional<TileCounts> tiles = TileCounts::ofRack(rack);
    return tiles && *tiles == racks_[static_cast<std::size_t>(seat)];
}

std::optional<table::FinishResult> Game::finish(int seat, net::WireTile tile, const net::Rack& rack,
                                                int slot) {
    if (!isTurn(seat) || !mustDiscard() || !holdsExactly(seat, rack) ||
        !(rack[static_cast<std::size_t>(slot)] == tile)) {
        return std::nullopt;
    }
    // The layout is judged from the rack as the player arranged it, which is known by now to hold
    // the same tiles as the server's own. Having chosen doubles earlier in the hand is passed on
    // to the evaluation.
    const table::FinishResult result =
        table::EvaluateFinish(rack, indicator_, slot, doubles_[static_cast<std::size_t>(seat)]);
    if (!result.finished()) {
        return std::nullopt;
    }
    // The finishing tile goes on the centre; the hand is over and the finisher starts the next.
    racks_[static_cast<std::size_t>(seat)].remove(tile);
    // Putting the tile here rather than dropping it keeps allTiles() complete after the finish.
    centre_.push_back(tile);
    handRunning_ = false;
    charge(seat, finishPenalty(result));
    return result;
}

bool Game::showIndicator(int seat, net::WireTile tile) {
    const auto s = static_cast<std::size_t>(seat);
    if (!isTurn(seat) || !mayShow_[s] || !(tile == indicator_) || !racks_[s].contains(tile)) {
        return false;
    }
    mayShow_[s] = false;
    charge(seat, 1);
    return true;
}

bool Game::chooseDoubles(int seat) {
    const auto s = static_cast<std::size_t>(seat);
    if (!isTurn(seat) || doubles_[s]) {
        return false;
    }
    doubles_[s] = true;
    return true;
}

// With single players, a finish by seat 1 worth 2 turns scores of 5, 5, 5, 1 into 3, 5, 3, 0. In a
// paired game seats of equal parity are partners, so the same finish would cost only seats 0 and
// 2.
void Game::charge(int seat, int points) {
    for (int other = 0; other < 4; ++other) {
        const bool opponent = paired_ ? (other % 2 != seat % 2) : other != seat;
        if (opponent) {
            int& score = scores_[static_cast<std::size_t>(other)];
            score = std::max(0, score - points);
        }
    }
}

bool Game::over() const {
    return std::any_of(scores_.begin(), scores_.end(), [](int s) { return s <= 0; });
}

TileCounts Game::allTiles() const {
    TileCounts all;
    all.add(indicator_);
    for (const TileCounts& rack : racks_) {
        all.addAll(rack);
    }
    for (const net::WireTile& tile : centre_) {
        all.add(tile);
    }
    for (const auto& pile : piles_) {
        for (const net::WireTile& tile : pile) {
            all.add(tile);
        }
    }
    return all;
}

}  // namespace zarn::server
