// TableSession, continued: whose turn is timed, what happens when the clock runs out, and the seat
// a person keeps after their connection dropped (TableSession.cpp holds the rest).
#include <algorithm>

#include "server/BotBrain.h"
#include "server/HandReplay.h"
#include "server/Replies.h"
#include "server/TableSession.h"

namespace zarn::server {

// A new turn. A person's turn gets the table's one clock (bots are woken by the lines they receive).
void TableSession::armTurn() {
    ++turnSerial_;
    armClock();
}

void TableSession::armClock() {
    clock_.stop();
    if (!game_ || !game_->handRunning()) {
        return;
    }
    const int s = game_->turn();
    const SeatPlayer* player = playerAt(s);
    if (player == nullptr || !player->isPerson()) {
        return;
    }
    clock_.start(s);
}

// The table's clock is due: the warning, the time-out, or a turn the server plays for an absent person.
void TableSession::onClock() {
    clock_.expired();
    const int s = clock_.seat();
    if (s < 0 || !game_ || !game_->handRunning() || game_->turn() != s) {
        return;
    }
    SeatPlayer* person = playerAt(s);
    if (person == nullptr || !person->isPerson()) {
        return;
    }
    if (clock_.playsThisTurn()) {
        playFor(s);
        return;
    }
    if (clock_.warningDue()) {
        const std::int64_t seconds = clock_.warn();
        person->deliver(systemNotice("Sıra sizde: " + std::to_string(seconds) +
                                     " saniye içinde oynamazsanız bu hamlenizi sistem yapacak."));
        return;
    }
    const int timeouts = clock_.countTimeout(s);
    if (timeouts >= context_.config.timeoutsBeforeStandIn) {
        clock_.setStandsIn(s, true);
        person->deliver(systemNotice("Üst üste " + std::to_string(timeouts) +
                                     " kez süreniz doldu; dönene kadar yerinize sistem oynayacak. "
                                     "Döndüğünüzde bir şey yazmanız yeter."));
    }
    playFor(s);
}

// Plays the turn of a person: a draw from the centre unless the rack is full already, then the
// discard a bot would make. Everyone sees the same lines as if the person had sent the moves.
void TableSession::playFor(int s) {
    SeatPlayer* person = playerAt(s);
    if (person == nullptr || !game_) {
        return;
    }
    const std::uint64_t serial = turnSerial_;
    playingFor_ = true;
    if (!game_->mustDiscard()) {
        move(*person, Command{cmd::Draw{}});
    }
    // A draw that found the centre empty has dealt the hand again: this turn is over.
    if (turnSerial_ == serial && game_ && game_->handRunning() && game_->turn() == s &&
        game_->mustDiscard()) {
        const Game& game = *game_;
        const net::WireTile tile =
            BotBrain::leastUseful(game.rack(s), okeyFor(game.indicator()), game.doubles(s));
        move(*person, Command{cmd::Discard{tile}});
    }
    playingFor_ = false;
    if (turnSerial_ == serial && game_) {
        armClock();  // the turn did not pass (never seen): the clock runs again rather than stop
    }
}

// Any command from a person the server plays for gives the seat back. One more time-out, though,
// and the server plays it again.
void TableSession::comeBack(SeatPlayer& person) {
    if (person.seat < 0 || !clock_.standsIn(person.seat)) {
        return;
    }
    clock_.setStandsIn(person.seat, false);
    clock_.setTimeouts(person.seat, std::max(0, context_.config.timeoutsBeforeStandIn - 1));
    if (clock_.seat() == person.seat && clock_.playsThisTurn()) {
        armClock();
    }
}

// A person whose connection drops during a running game keeps the seat: a kept seat that carries
// the person's name takes the seat and the table's user list, the server plays its turns (as for a
// person who timed out again and again), and nobody at the table is told anything. The person takes
// the seat back with "Başlat" (reclaimSeat); after seatKeptMs the kept seat leaves as the person
// would have, and a bot plays on.
bool TableSession::keepSeat(SeatPlayer& person) {
    const EngineConfig& config = context_.config;
    if (person.seat < 0 || !game_ || config.botFillDelayMs < 0 || config.seatKeptMs <= 0) {
        return false;
    }
    const int s = person.seat;
    KeptSeat& kept = roster_.keepFor(person);
    kept.table = this;
    kept.seat = s;
    seats_[static_cast<std::size_t>(s)] = kept.id();
    std::replace(users_.begin(), users_.end(), person.id(), kept.id());
    person.table = nullptr;
    person.seat = -1;
    if (vote_) {
        vote_->forget(person.id());
    }
    clock_.setStandsIn(s, true);
    if (clock_.seat() == s) {
        armClock();  // the person's running turn is played after a bot's thinking time
    }
    if (vote_) {
        decideVote();
    }
    Roster& roster = roster_;
    const ConnId keptId = kept.id();
    context_.timers.schedule(config.seatKeptMs, [&roster, keptId] {
        if (SeatPlayer* late = roster.find(keptId)) {
            // Not back in time: the seat goes as if the person had left.
            if (late->table != nullptr) {
                late->table->leave(*late);
            }
            roster.retire(keptId);
        }
    });
    return true;
}

// "Başlat" from a person whose seat at this running game is kept: the seat is theirs again, and
// the client is brought up to the hand in progress (server/HandReplay.h).
bool TableSession::reclaimSeat(PersonPlayer& person) {
    int s = -1;
    for (int k = 0; k < 4; ++k) {
        const SeatPlayer* kept = playerAt(k);
        if (kept != nullptr && kept->isAway() && kept->name == person.name) {
            s = k;
        }
    }
    if (s < 0) {
        return false;
    }
    SeatPlayer& kept = *playerAt(s);
    person.character = kept.character;  // the picture the others see
    seats_[static_cast<std::size_t>(s)] = person.id();
    person.seat = s;
    users_.erase(std::remove(users_.begin(), users_.end(), kept.id()), users_.end());
    kept.table = nullptr;
    kept.seat = -1;
    roster_.retire(kept.id());
    clock_.setStandsIn(s, false);
    clock_.setTimeouts(s, 0);
    SeatView view;
    for (int k = 0; k < 4; ++k) {
        const SeatPlayer* p = playerAt(k);
        const auto at = static_cast<std::size_t>(k);
        view.names[at] = p != nullptr ? p->name : "-";
        view.ratings[at] = p != nullptr ? p->rating : kStartingRating;
        view.characters[at] = p != nullptr ? p->character : kDefaultCharacter;
    }
    const HandReplay replay =
        replayHand(*game_, s, view, options_.paired, options_.pointsIndex, options_.showRack);
    person.viewShift = replay.shift;
    for (const std::string& line : replay.lines) {
        person.deliver(line);
    }
    if (clock_.seat() == s) {
        armClock();  // the person's own turn, with the clock
    }
    return true;
}

}  // namespace zarn::server
