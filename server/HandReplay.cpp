#include "server/HandReplay.h"

#include <algorithm>
#include <optional>

#include "server/Commands.h"

namespace zarn::server {

std::string scoresSeenFrom(const Game& game, int shift) {
    const std::array<int, 4>& scores = game.scores();
    std::array<int, 4> shown{};
    for (std::size_t k = 0; k < 4; ++k) {
        shown[k] = scores[(k + static_cast<std::size_t>(shift)) % 4];
    }
    return line::scores(shown);
}

HandReplay replayHand(const Game& game, int u, const SeatView& seats, bool paired, int pointsIndex,
                      bool showRack) {
    const int turn = game.turn();
    const int left = Game::leftOf(u);
    std::vector<net::WireTile> dealt = game.rack(u).tiles();
    const int drawn = kCentreAtDeal - static_cast<int>(game.centre().size());
    std::optional<net::WireTile> passed;  // the left neighbour's discard that gives the client the turn
    std::optional<net::WireTile> last;    // the client's own 15th tile, as the answer to its draw
    int draws = drawn;                    // centre draws of the player to move
    int shift = turn;
    if (turn == u && (!game.mustDiscard() || drawn > 0)) {
        shift = left;
        const std::vector<net::WireTile>& pile = game.pile(left);
        if (!pile.empty()) {
            passed = pile.back();
        } else {
            // The left pile is empty only when the client took its last tile: a tile of a face
            // the client holds none of stands in for it (buried by the next discard there).
            for (int face = 0; face < 52 && !passed; ++face) {
                const net::WireTile tile{face / 4 + 1, face % 4 + 1};
                if (std::find(dealt.begin(), dealt.end(), tile) == dealt.end() && tile != game.indicator()) {
                    passed = tile;
                }
            }
        }
        if (game.mustDiscard()) {
            last = dealt.back();
            dealt.pop_back();
            --draws;
        }
    }
    HandReplay replay;
    replay.shift = shift;
    const auto shown = [shift](int k) { return static_cast<std::size_t>((k + shift) % 4); };
    std::array<std::string, 4> names;
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
    for (int k = 0; k < 4; ++k) {
        names[static_cast<std::size_t>(k)] = seats.names[shown(k)];
        ratings[static_cast<std::size_t>(k)] = seats.ratings[shown(k)];
        characters[static_cast<std::size_t>(k)] = seats.characters[shown(k)];
    }
    std::vector<std::string>& out = replay.lines;
    out.push_back(line::seat((u - shift + 4) % 4 + 1, paired, pointsIndex, showRack));
    out.push_back(line::gameStart(names, ratings, characters));
    out.push_back(scoresSeenFrom(game, shift));
    if (!game.handRunning()) {
        return replay;
    }
    out.push_back(line::deal(game.indicator(), dealt));
    for (int k = 0; k < draws; ++k) {
        out.push_back(line::move(std::nullopt, net::MoveKind::Draw));
    }
    if (passed) {
        out.push_back(line::move(passed, net::MoveKind::Discard));
    }
    if (last) {
        out.push_back(line::move(last, net::MoveKind::Draw));
    }
    return replay;
}

}  // namespace zarn::server
