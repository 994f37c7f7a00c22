/*
 * Plays one seat from the text lines a client would get. onLine() keeps a picture of the table,
 * onMove() follows the tiles and the turn in it, and nextCommand() picks a command from that
 * picture alone. Sending a command leaves the hand as it is: the tile moves when the server's line
 * about it comes back. One command may be outstanding at a time, so lines must be fed in the order
 * they arrive.
 */
#include "server/BotBrain.h"

#include <type_traits>
#include <variant>

#include "server/Commands.h"
#include "rules/Solver.h"

namespace zarn::server {

namespace {

int nextSeat(int seat) {
    return seat == 4 ? 1 : seat + 1;
}

// The face a tile plays as: a false okey is the okey's face.
net::WireTile playedFace(net::WireTile tile, net::WireTile okey) {
    return tile.value == 0 ? okey : tile;
}

// Halves each face's count, so three equal tiles make one pair and four make two. The okey's face
// is left out, since those tiles can stand for others.
int realPairs(const TileCounts& hand, net::WireTile okey) {
    const int okeyFace = *faceOf(okey);
    int pairs = 0;
    for (int face = 0; face < kFaceCount; ++face) {
        if (face != okeyFace) {
            pairs += hand.count(face) / 2;
        }
    }
    return pairs;
}

}  // namespace

void BotBrain::adopt(const Snapshot& s) {
    seat_ = s.seat;
    paired_ = s.pairedGame;
    playing_ = true;
    handRunning_ = true;
    hand_ = TileCounts::of(s.hand);
    indicator_ = s.indicator;
    piles_ = s.piles;
    turnSeat_ = s.turnSeat;
    centreCount_ = s.centreCount;
    mayShowIndicator_ = s.mayShowIndicator;
    doubles_ = s.doubles;
    doublesAsked_ = s.doubles;
    pending_ = 0;
}

void BotBrain::onLine(std::string_view line) {
    if (line.empty()) {
        return;
    }
    // A line that starts with the awaited letter is the answer, whether it grants or refuses:
    // after a discard pending_ is 'p', and the "p ..." line about that move clears it. Until then
    // wantsToAct() stays false.
    if (line[0] == pending_) {
        pending_ = 0;
        // The short answers that release a refused command.
        if (line == line::refusal('p') || line == line::refusal('e') || line == line::refusal('d') ||
            line == line::refusal('u')) {
            // The bot may act again after a refusal, but fallback_ makes its next command a plain
            // draw or discard instead of a fresh choice.
            ++refusals_;
            fallback_ = true;
        }
    }
    const net::ServerMessage message = net::parseServerLine(line);
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, net::SeatReply>) {
                if (m.seat) {
                    seat_ = *m.seat;
                }
                if (m.pairedGame) {
                    paired_ = *m.pairedGame;
                }
            } else if constexpr (std::is_same_v<T, net::GameStart>) {
                // The seat reply has to come first: with seat_ still 0 the bot stays out of the
                // game.
                playing_ = seat_ != 0;
                turnSeat_ = 1;
                handRunning_ = false;
            } else if constexpr (std::is_same_v<T, net::Deal>) {
                hand_ = TileCounts::of(m.tiles);
                indicator_ = m.indicator;
                for (auto& p : piles_) {
                    p.clear();
                }
                centreCount_ = 48;
                mayShowIndicator_ = true;
                doubles_ = false;
                doublesAsked_ = false;
                // turnSeat_ is deliberately not touched by a deal. The game start sets it to 1,
                // and after a finish it still names the finisher, who opens the new hand.
                handRunning_ = playing_;
            } else if constexpr (std::is_same_v<T, net::TileMove>) {
                onMove(m);
            } else if constexpr (std::is_same_v<T, net::ScoreUpdate>) {
                for (int score : m.scores) {
                    if (score <= 0) {
                        playing_ = false;
                        handRunning_ = false;
                    }
                }
            } else if constexpr (std::is_same_v<T, net::VoteNotice>) {
                using net::VoteNoticeKind;
                if (m.kind == VoteNoticeKind::Expelled || m.kind == VoteNoticeKind::GameOver ||
                    m.kind == VoteNoticeKind::Swapped) {
                    playing_ = false;  // a swap restarts with a seat reply and a game start
                    handRunning_ = false;
                }
            } else if constexpr (std::is_same_v<T, net::DoublesNotice>) {
                // The notice is not matched to a name, so it counts as the bot's own only on its
                // turn and after it has asked.
                if (turnSeat_ == seat_ && doublesAsked_) {
                    doubles_ = true;
                }
            }
        },
        message);
}

void BotBrain::onMove(const net::TileMove& move) {
    if (!handRunning_ || turnSeat_ < 1) {
        return;
    }
    const bool mine = turnSeat_ == seat_;
    switch (move.kind) {
        case net::MoveKind::Draw:
            // Counting from 48, the 48th draw reaches 0 and ends the hand before its tile is
            // added; the turn stays where it is for the new deal.
            if (--centreCount_ <= 0) {
                handRunning_ = false;  // the pile ran out: the hand is dealt again
                centreCount_ = 48;
                return;
            }
            if (mine && move.tile) {
                hand_.add(*move.tile);
                mayShowIndicator_ = false;
            }
            break;
        case net::MoveKind::Take: {
            std::vector<net::WireTile>& from = pile(turnSeat_ == 1 ? 4 : turnSeat_ - 1);
            if (!from.empty()) {
                from.pop_back();
            }
            if (mine && move.tile) {
                hand_.add(*move.tile);
                mayShowIndicator_ = false;
            }
            break;
        }
        case net::MoveKind::Discard:
            if (move.tile) {
                pile(turnSeat_).push_back(*move.tile);
                if (mine) {
                    hand_.remove(*move.tile);
                }
            }
            // Only a discard passes the turn; after a draw or a take the same seat still has to
            // throw or finish.
            turnSeat_ = nextSeat(turnSeat_);
            break;
        case net::MoveKind::Finish:
            handRunning_ = false;  // the finisher starts the next hand
            break;
        case net::MoveKind::ShowIndicator:
            break;
    }
}

bool BotBrain::wantsToAct() const {
    return pending_ == 0 && playing_ && handRunning_ && seat_ != 0 && turnSeat_ == seat_;
}

std::string BotBrain::send(const net::Command& line) {
    // The bot writes what a client writes; the engine takes it without the line feed.
    std::string command = line.value_or(std::string());
    if (!command.empty() && command.back() == '\n') {
        command.pop_back();
    }
    // The first letter is what onLine() waits for. An empty command leaves nothing awaited.
    pending_ = command.empty() ? 0 : command[0];
    return command;
}

std::optional<std::string> BotBrain::nextCommand() {
    if (!wantsToAct()) {
        return std::nullopt;
    }
    const net::WireTile okey = okeyFor(indicator_);
    // The tile count tells the two halves of a turn apart: with fourteen the bot must fetch a
    // tile, with fifteen it must throw one or finish.
    const bool holdsFifteen = hand_.total() >= 15;
    if (fallback_) {
        fallback_ = false;
        if (!holdsFifteen) {
            return send(net::drawCommand());
        }
        takenTile_.reset();
        return send(net::discardCommand(leastUseful(hand_, okey, doubles_)));
    }
    if (mayShowIndicator_ && hand_.contains(indicator_)) {
        mayShowIndicator_ = false;
        return send(net::indicatorCommand(indicator_));
    }
    if (!doublesAsked_ && realPairs(hand_, okey) >= 5) {
        // Set before the answer comes, so the bot asks once a hand, and so that onLine() can tell
        // the notice is its own.
        doublesAsked_ = true;
        return send(net::doublesCommand());
    }
    if (holdsFifteen) {
        if (const std::optional<FinishPlan> plan = findFinish(hand_, indicator_, doubles_)) {
            return send(net::finishCommand(plan->tile, plan->rack, plan->slot));
        }
        // Never throw back the tile just taken: that would pass it round the table for ever.
        net::WireTile discard = leastUseful(hand_, okey, doubles_);
        if (takenTile_ && discard == *takenTile_) {
            // If an equal tile remains after removing one, the throw stands. Otherwise the choice
            // is made again among the other fourteen.
            TileCounts others = hand_;
            others.remove(discard);
            if (!others.contains(discard)) {
                discard = leastUseful(others, okey, doubles_);
            }
        }
        takenTile_.reset();
        return send(net::discardCommand(discard));
    }
    const std::vector<net::WireTile>& left = piles_[static_cast<std::size_t>(leftSeat() - 1)];
    if (!left.empty()) {
        const net::WireTile top = left.back();
        TileCounts with = hand_;
        with.add(top);
        const bool finishes = findFinish(with, indicator_, doubles_).has_value();
        // A lone neighbour scores 3 and is not enough; a 5 joining a 6 and a 7 of its colour
        // scores 3 + 1 = 4 and is taken. After doubles, 10 means one equal tile is already held. A
        // tile that would be the next to go is left.
        const bool helps = usefulness(with, top, okey, doubles_) >= (doubles_ ? 10 : 4) &&
                           !(leastUseful(with, okey, doubles_) == top);
        if (finishes || helps || top == okey) {
            takenTile_ = top;
            return send(net::takeCommand(top));
        }
    }
    return send(net::drawCommand());
}

int BotBrain::usefulness(const TileCounts& hand, net::WireTile tile, net::WireTile okey, bool doubles) {
    if (tile == okey) {
        return 1000;
    }
    const net::WireTile face = playedFace(tile, okey);
    // The tile must itself be in the hand, hence the minus one: the count is of its other copies.
    const int copies = hand.count(*faceOf(tile)) - 1;
    if (doubles) {
        return copies * 10;
    }
    TileCounts others = hand;
    others.remove(tile);
    const auto has = [&](int value, int colour) {
        if (value == 14) {
            value = 1;
        }
        if (value < 1 || value > 13) {
            return false;
        }
        const net::WireTile wanted{value, colour};
        // The okey's face is held as false okeys; real tiles of that face are okeys.
        return wanted == okey ? others.count(kFalseOkeyFace) > 0 : others.contains(wanted);
    };
    int score = copies;
    for (int colour = 1; colour <= 4; ++colour) {
        if (colour != face.colour && has(face.value, colour)) {
            score += 3;
        }
    }
    // A 1 is scored at both ends of a run: as 1 it looks at 2 and 3, as 14 at 13 and 12. Other
    // values have 0 as second position, which is skipped.
    for (const int position : {face.value, face.value == 1 ? 14 : 0}) {
        if (position == 0) {
            continue;
        }
        for (const int step : {-1, 1}) {
            if (has(position + step, face.colour)) {
                score += 3;
            }
        }
        for (const int step : {-2, 2}) {
            if (has(position + step, face.colour)) {
                score += 1;
            }
        }
    }
    return score;
}

net::WireTile BotBrain::leastUseful(const TileCounts& hand, net::WireTile okey, bool doubles) {
    net::WireTile worst{};
    int worstScore = 1 << 30;
    for (int face = 0; face < kFaceCount; ++face) {
        if (hand.count(face) == 0) {
            continue;
        }
        const net::WireTile tile = tileOfFace(face);
        const int score = usefulness(hand, tile, okey, doubles);
        // Strictly less, so on equal scores the lowest face goes and the choice is repeatable. An
        // empty hand gives the default tile.
        if (score < worstScore) {
            worstScore = score;
            worst = tile;
        }
    }
    return worst;
}

}  // namespace zarn::server
