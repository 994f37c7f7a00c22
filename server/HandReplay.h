#pragma once
// The lines that bring a client back to a game in progress, built only of lines the client already
// applies: its seat, the game start, the scores, a deal of its current rack, and the moves that put
// the turn, the turn phase and the centre count where they are.
//
// A game start gives the turn to seat 1's player and a deal leaves 48 in the centre, so the seats
// are shown turned (`shift`): the player to move is this client's seat 1, or, when the client is to
// move, its left neighbour, whose discard then passes the turn to it. Later score lines to this
// client are turned the same way (scoresSeenFrom).

#include <array>
#include <string>
#include <vector>

#include "server/Game.h"

namespace zarn::server {

struct SeatView {
    std::array<std::string, 4> names;  // by absolute seat 0..3
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
};

struct HandReplay {
    int shift = 0;  // the absolute seat this client counts as its seat 1
    std::vector<std::string> lines;
};

/// The replay for the player of `seat` (0..3). `paired`, `pointsIndex` and `showRack` are the
/// table's options, as the seat line carries them.
HandReplay replayHand(const Game& game, int seat, const SeatView& seats, bool paired, int pointsIndex,
                      bool showRack);

/// The scores line for a client that counts the seats from `shift`.
std::string scoresSeenFrom(const Game& game, int shift);

}  // namespace zarn::server
