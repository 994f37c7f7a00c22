/*
 * Runs one table from its first user to its close: seating, filling seats with bots, the course of
 * a game, and votes. Users and seats are kept as connection ids and looked up in the roster at
 * each use, so an id that no longer resolves is skipped. sitDown leads to startGame once four
 * seats are taken; move lets Game judge a move first and tells the seats afterwards; a finish
 * either deals the next hand or goes to endGame, which frees the seats. A departure, a passed vote
 * and the end of a game can lead into one another and into close, so code after such a call
 * returns or checks closed_. Timers carry the table's name, not a pointer, because the session may
 * be gone when they fire.
 */
#include "server/TableSession.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "server/BotBrain.h"
#include "server/HandReplay.h"
#include "server/Ratings.h"
#include "server/Replies.h"

namespace zarn::server {

// The clock is given options_.name and not options.name, because the parameter has been moved from
// by then. This relies on options_ being declared before clock_ in the class, since members are
// initialised in declaration order.
TableSession::TableSession(TableOptions options, EngineContext& context, Roster& roster,
                           TableDirectory& directory)
    : options_(std::move(options)),
      context_(context),
      roster_(roster),
      directory_(directory),
      clock_(context, options_.name) {}

// ---------------------------------------------------------------------------------------------
// Who is at the table
// ---------------------------------------------------------------------------------------------

SeatPlayer* TableSession::playerAt(int seat) {
    // The seat counts from 0 to 3 and is not range-checked; callers holding -1 for "not seated"
    // must test that first. A free seat holds id 0, and callers treat a null result as nobody
    // there.
    return roster_.find(seats_[static_cast<std::size_t>(seat)]);
}

const SeatPlayer* TableSession::playerAt(int seat) const {
    return roster_.find(seats_[static_cast<std::size_t>(seat)]);
}

int TableSession::seatedCount() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [](ConnId id) { return id != 0; }));
}

std::array<std::string, 4> TableSession::seatNames() const {
    std::array<std::string, 4> names;
    for (int s = 0; s < 4; ++s) {
        const SeatPlayer* p = playerAt(s);
        names[static_cast<std::size_t>(s)] = p != nullptr ? p->name : "-";
    }
    return names;
}

// The id is looked up again for each delivery, so a user who went away because of an earlier line
// is passed over. With the default `except` of 0, which marks no user, the line goes to the whole
// table.
void TableSession::toUsers(const std::string& line, ConnId except) {
    const std::vector<ConnId> users = users_;  // a line may change who is at the table
    for (ConnId id : users) {
        if (id == except) {
            continue;
        }
        if (SeatPlayer* p = roster_.find(id)) {
            p->deliver(line);
        }
    }
}

void TableSession::toSeated(const std::string& line) {
    // Copied for the same reason as in toUsers: delivering a line may change the seats while the
    // loop runs.
    const std::array<ConnId, 4> seats = seats_;
    for (ConnId id : seats) {
        if (SeatPlayer* p = roster_.find(id)) {
            p->deliver(line);
        }
    }
}

void TableSession::refuse(SeatPlayer& player, char letter) {
    // The qualification is needed: inside the class the plain name finds this member again, and
    // the call would recurse without end.
    server::refuse(player, letter);
}

// Does not ask isAway, unlike presentPeopleSeated. This one decides whether a game is worth going
// on with, the other how many people can take part in a vote.
bool TableSession::hasSeatedPerson() const {
    return std::any_of(seats_.begin(), seats_.end(), [this](ConnId id) {
        const SeatPlayer* p = roster_.find(id);
        return p != nullptr && p->isPerson();
    });
}

int TableSession::presentPeopleSeated() const {
    return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [this](ConnId id) {
        const SeatPlayer* p = roster_.find(id);
        return p != nullptr && p->isPerson() && !p->isAway();
    }));
}

std::vector<std::string> TableSession::entryList(const SeatPlayer& entering) const {
    std::vector<std::string> list;
    for (ConnId id : users_) {
        // A person coming back is listed once: not also as the kept seat.
        if (const SeatPlayer* user = roster_.find(id);
            user != nullptr && !(user->isAway() && user->name == entering.name)) {
            list.push_back(line::entry(user->name, user->rating));
        }
    }
    return list;
}

void TableSession::join(SeatPlayer& player) {
    // A person coming back to a kept seat is on the others' user lists already.
    const bool listed = std::any_of(users_.begin(), users_.end(), [&](ConnId id) {
        const SeatPlayer* user = roster_.find(id);
        return user != nullptr && user->isAway() && user->name == player.name;
    });
    if (!listed) {
        // Sent before the player is added to users_, so newcomers do not get the line about
        // themselves.
        toUsers(line::userJoined(line::entry(player.name, player.rating)));
    }
    users_.push_back(player.id());
    player.table = this;
    player.seat = -1;
}

// The order matters. The player is taken off users_ and loses table and seat first, so the lines
// sent from here on, and a close() further down, no longer touch them. The seat number is saved
// beforehand because vacateSeat still needs it. When a bot takes over, the others therefore hear
// of the bot's arrival before they hear that the player left.
void TableSession::leave(SeatPlayer& player) {
    users_.erase(std::remove(users_.begin(), users_.end(), player.id()), users_.end());
    player.table = nullptr;
    const int s = player.seat;
    player.seat = -1;
    player.viewShift = 0;
    if (s >= 0) {
        vacateSeat(s);  // may end the game, and with it the table
    }
    // The session object still exists after close(), as the directory destroys it only after the
    // call, but its users are already detached and there is nobody left to tell.
    if (closed_) {
        return;
    }
    // An open vote may have been waiting for this person. Once they are forgotten it is judged
    // again, and if it passes, the game may end and the table close.
    if (vote_) {
        vote_->forget(player.id());
        decideVote();
        if (closed_) {
            return;
        }
    }
    toUsers(line::userLeft(player.name));
    const bool anyPerson = std::any_of(users_.begin(), users_.end(), [this](ConnId id) {
        const SeatPlayer* user = roster_.find(id);
        return user != nullptr && user->isPerson();
    });
    // Bots alone do not keep a table open.
    if (!anyPerson) {
        close();
    }
}

void TableSession::close() {
    clock_.stop();
    closed_ = true;
    const std::vector<ConnId> users = users_;
    for (ConnId id : users) {
        if (SeatPlayer* user = roster_.find(id)) {
            user->table = nullptr;
            user->seat = -1;
            if (!user->isPerson()) {
                roster_.retire(id);
            }
        }
    }
    directory_.closeTable(*this);
}

// A bot or a kept seat leaves the table and the engine.
void TableSession::retire(SeatPlayer& player) {
    // leave may close the table, but it has taken this player off the user list by then, so
    // close() does not retire them and the roster call below is the only one.
    if (player.table != nullptr) {
        player.table->leave(player);
    }
    roster_.retire(player.id());
}

// ---------------------------------------------------------------------------------------------
// Seats, bots and the game's course
// ---------------------------------------------------------------------------------------------

void TableSession::sitDown(PersonPlayer& person, int character) {
    // Tried before the refusal below, because during a game a returning person's kept seat is the
    // one way to sit down.
    if (person.seat < 0 && game_ && reclaimSeat(person)) {
        return;
    }
    if (person.seat >= 0 || game_) {
        refuse(person, 'o');
        return;
    }
    const auto free = std::find(seats_.begin(), seats_.end(), ConnId{0});
    if (free == seats_.end()) {
        refuse(person, 'o');
        return;
    }
    // A character outside 0 to kCharacterCount - 1 is replaced by the default, not refused.
    person.character = character >= 0 && character < kCharacterCount ? character : kDefaultCharacter;
    // The lowest free seat is taken. With seats 7, 0, 0, 9 the search stops at index 1, and the
    // client is told seat 2, because lines count seats from 1.
    seat(person, static_cast<int>(free - seats_.begin()));
    if (std::count(seats_.begin(), seats_.end(), ConnId{0}) == 0) {
        startGame();
    } else {
        scheduleBotFill();
    }
}

// Sets both sides of the link, seats_[s] and player.seat, which must agree. It neither checks that
// the seat is free nor starts a game; that is left to the caller.
void TableSession::seat(SeatPlayer& player, int s) {
    seats_[static_cast<std::size_t>(s)] = player.id();
    player.seat = s;
    player.deliver(line::seat(s + 1, options_.paired, options_.pointsIndex, options_.showRack));
}

void TableSession::scheduleBotFill() {
    // A negative delay means bots are disabled. The pending flag keeps it to one timer at a time,
    // so a second person sitting down neither adds a timer nor prolongs the wait.
    if (context_.config.botFillDelayMs < 0 || botFillPending_ || game_ || !hasSeatedPerson()) {
        return;
    }
    botFillPending_ = true;
    TableDirectory& directory = directory_;
    const std::string tableName = name();
    context_.timers.schedule(context_.config.botFillDelayMs, [&directory, tableName] {
        if (TableSession* t = directory.findTable(tableName)) {
            t->botFillPending_ = false;
            t->fillWithBots();
        }
    });
}

void TableSession::fillWithBots() {
    // Checked again because the table may have changed during the delay: a fourth person may have
    // started the game, or the last seated person may have left.
    if (game_ || !hasSeatedPerson()) {
        return;
    }
    for (int s = 0; s < 4; ++s) {
        if (seats_[static_cast<std::size_t>(s)] == 0) {
            seat(addBot(), s);
        }
    }
    startGame();
}

BotPlayer& TableSession::addBot() {
    BotPlayer& bot = roster_.addBot();
    join(bot);
    return bot;
}

// All four seats must be taken, as the players are read without a null check. Callers see to that:
// the last seat was just filled, or a swap vote passed in a running game. An earlier game is
// replaced by emplace, so after a swap the points start afresh.
void TableSession::startGame() {
    std::array<std::string, 4> names;
    std::array<int, 4> ratings{};
    std::array<int, 4> characters{};
    for (int s = 0; s < 4; ++s) {
        const SeatPlayer* p = playerAt(s);
        names[static_cast<std::size_t>(s)] = p->name;
        ratings[static_cast<std::size_t>(s)] = p->rating;
        characters[static_cast<std::size_t>(s)] = p->character;
    }
    game_.emplace(options_.paired, kStartPoints[static_cast<std::size_t>(options_.pointsIndex)]);
    vote_.reset();
    // Zero means "not shown yet", so the first rack show of a game is not held back by the
    // interval.
    lastRackShow_.fill(0);
    clock_.newGame();
    for (int s = 0; s < 4; ++s) {
        // A client that came back sees the seats turned; a new game counts them as they are.
        if (SeatPlayer* p = playerAt(s); p != nullptr && p->viewShift != 0) {
            p->viewShift = 0;
            p->deliver(line::seat(p->seat + 1, options_.paired, options_.pointsIndex, options_.showRack));
        }
    }
    toSeated(line::gameStart(names, ratings, characters));
    game_->start(context_.rng);
    sendDeal();
    armTurn();
}

// Everyone gets the same indicator but only their own rack, hence one line per seat and not
// toSeated.
void TableSession::sendDeal() {
    clock_.newHand();
    for (int s = 0; s < 4; ++s) {
        if (SeatPlayer* p = playerAt(s)) {
            p->deliver(line::deal(game_->indicator(), game_->rack(s).tiles()));
        }
    }
}

// A hand dealt again (after a finish, or when the centre ran out), started by `starter`.
void TableSession::dealAgain(int starter) {
    game_->deal(context_.rng, starter);
    sendDeal();
    armTurn();
}

void TableSession::sendScores() {
    const std::array<ConnId, 4> seats = seats_;
    for (ConnId id : seats) {
        if (SeatPlayer* p = roster_.find(id)) {
            // A client that came back may see the seats turned, so the scores are put in order for
            // each receiver by its own viewShift.
            p->deliver(scoresSeenFrom(*game_, p->viewShift));
        }
    }
}

// An unrated end skips the whole first block: no rating changes and no game is recorded. In both
// cases the seats are freed, while the persons present stay at the table as users and can sit down
// again.
void TableSession::endGame(bool rated) {
    if (rated && game_) {
        // All four ratings enter the calculation, bots included, but below only persons have a new
        // rating stored.
        std::array<int, 4> ratings{};
        for (int s = 0; s < 4; ++s) {
            const SeatPlayer* p = playerAt(s);
            ratings[static_cast<std::size_t>(s)] = p != nullptr ? p->rating : kStartingRating;
        }
        const std::array<int, 4> updated = rateGame(ratings, game_->scores(), options_.paired);
        std::vector<std::pair<std::string, int>> changes;
        for (int s = 0; s < 4; ++s) {
            SeatPlayer* p = playerAt(s);
            const int rating = updated[static_cast<std::size_t>(s)];
            if (p != nullptr && p->isPerson() && rating != p->rating) {
                p->rating = rating;
                changes.emplace_back(p->name, p->rating);
            }
        }
        // Games, wins and the rating chart of every person at the table (the web site's profiles).
        const std::array<int, 4>& scores = game_->scores();
        // Whoever equals the best score counts as a winner, so ties give several: with 12, 12, 5
        // and 0 the first two seats are both recorded as won.
        const int best = *std::max_element(scores.begin(), scores.end());
        std::vector<GameResult> results;
        for (int s = 0; s < 4; ++s) {
            const SeatPlayer* p = playerAt(s);
            if (p != nullptr && p->isPerson()) {
                results.push_back({p->name, updated[static_cast<std::size_t>(s)],
                                   scores[static_cast<std::size_t>(s)] == best});
            }
        }
        context_.accounts.recordGame(results);
        // Separate from the record above: a person whose rating stayed the same still has the game
        // recorded, but causes no rating update and no line.
        if (!changes.empty()) {
            context_.accounts.setRatings(changes);
            for (const auto& [who, rating] : changes) {
                toUsers(line::userUpdated(who, std::to_string(rating)));
            }
        }
    }
    game_.reset();
    vote_.reset();
    ++turnSerial_;
    armClock();  // no game: the clock stops
    // The seats are copied and cleared before anyone is retired. With p->seat at -1, the leave
    // call inside retire does not reach vacateSeat, which would otherwise treat it as a seat given
    // up. If the table closes midway, the loop can go on, as it uses only the copy and the roster.
    const std::array<ConnId, 4> seats = seats_;
    seats_.fill(0);
    for (ConnId id : seats) {
        SeatPlayer* p = roster_.find(id);
        if (p == nullptr) {
            continue;
        }
        p->seat = -1;
        p->viewShift = 0;
        if (!p->isPerson() || p->isAway()) {
            retire(*p);  // may close the table
        }
    }
}

// A person left a seat. Before the game that only frees it; during the game a bot plays on in
// that seat when bots are enabled, else the game is over for everyone.
void TableSession::vacateSeat(int s) {
    // Cleared first, so that hasSeatedPerson below no longer counts the one who left.
    seats_[static_cast<std::size_t>(s)] = 0;
    lastRackShow_[static_cast<std::size_t>(s)] = 0;
    clock_.clearSeat(s);
    if (clock_.seat() == s) {
        armClock();  // a bot takes the turn below; no clock for it
    }
    if (!game_) {
        return;
    }
    // Without bots, or with no person left in a seat, the game cannot go on. It ends unrated, and
    // persons still seated are told.
    if (context_.config.botFillDelayMs < 0 || !hasSeatedPerson()) {
        if (hasSeatedPerson()) {
            toSeated(line::voteNotice(net::VoteNoticeKind::GameOver));
        }
        endGame(false);
        return;
    }
    // The bot is not placed through seat(), since it enters a running hand. Game keeps racks and
    // points by seat, so they stay where they are, and the bot only has to learn the position from
    // the snapshot.
    BotPlayer& bot = addBot();
    seats_[static_cast<std::size_t>(s)] = bot.id();
    bot.seat = s;
    const Game& game = *game_;
    BotBrain::Snapshot snapshot;
    // The snapshot counts seats from 1, Game from 0. For s = 2 with game.turn() also 2, both seat
    // and turnSeat become 3, which tells the bot that it is its turn.
    snapshot.seat = s + 1;
    snapshot.pairedGame = options_.paired;
    snapshot.hand = game.rack(s).tiles();
    snapshot.indicator = game.indicator();
    for (std::size_t p = 0; p < 4; ++p) {
        snapshot.piles[p] = game.pile(static_cast<int>(p));
    }
    snapshot.turnSeat = game.turn() + 1;
    snapshot.centreCount = static_cast<int>(game.centre().size());
    snapshot.mayShowIndicator = game.mayShowIndicator(s);
    snapshot.doubles = game.doubles(s);
    bot.adopt(snapshot);
    // One person fewer is present now, which may be enough to settle an open vote.
    if (vote_) {
        decideVote();
    }
}

// ---------------------------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------------------------

void TableSession::move(SeatPlayer& player, const Command& move) {
    if (player.seat < 0 || !game_ || !game_->handRunning()) {
        refuse(player, 'p');
        return;
    }
    Game& game = *game_;
    const int s = player.seat;
    if (std::holds_alternative<cmd::Draw>(move)) {
        const Game::DrawResult drawn = game.draw(s);
        if (!drawn.accepted) {
            refuse(player, 'p');
            return;
        }
        noteOwnMove(player);
        if (!drawn.tile) {
            // The centre ran out: nobody gets the tile, and the hand is dealt again, started by
            // the player who found the centre empty.
            toSeated(line::move(std::nullopt, net::MoveKind::Draw));
            dealAgain(s);
            return;
        }
        // Only the drawer learns which tile it was; the other seats get the same line without the
        // tile.
        for (int k = 0; k < 4; ++k) {
            if (SeatPlayer* p = playerAt(k)) {
                p->deliver(line::move(k == s ? drawn.tile : std::nullopt, net::MoveKind::Draw));
            }
        }
        return;
    }
    if (const auto* take = std::get_if<cmd::Take>(&move)) {
        if (!game.take(s, take->tile)) {
            refuse(player, 'p');
            return;
        }
        noteOwnMove(player);
        toSeated(line::move(take->tile, net::MoveKind::Take));
        return;
    }
    if (const auto* discard = std::get_if<cmd::Discard>(&move)) {
        if (!game.discard(s, discard->tile)) {
            refuse(player, 'p');
            return;
        }
        noteOwnMove(player);
        toSeated(line::move(discard->tile, net::MoveKind::Discard));
        armTurn();
        return;
    }
    if (const auto* show = std::get_if<cmd::ShowIndicator>(&move)) {
        if (!game.showIndicator(s, show->tile)) {
            refuse(player, 'p');
            return;
        }
        toSeated(line::move(show->tile, net::MoveKind::ShowIndicator));
        // Showing the indicator can itself end the game. If it does not, the hand simply goes on
        // with no new deal.
        if (game.over()) {
            sendScores();
            endGame(true);
        }
        return;
    }
    // The last kind left. std::get throws if the command holds anything else, so callers may pass
    // only the five kinds handled here.
    const auto& finish = std::get<cmd::Finish>(move);
    const std::optional<table::FinishResult> finished = game.finish(s, finish.tile, finish.rack, finish.slot);
    if (!finished) {
        refuse(player, 'p');
        return;
    }
    if (player.isPerson()) {
        // Pairs is tested first, so a finish with pairs that also used the okey is recorded as
        // Pairs.
        context_.accounts.recordFinish(player.name, finished->kind == table::FinishKind::Pairs
                                                        ? FinishCategory::Pairs
                                                    : finished->finishedWithOkey ? FinishCategory::Okey
                                                                                 : FinishCategory::Normal);
    }
    noteOwnMove(player);
    toSeated(line::finish(finish.tile, finish.rack, finish.slot));
    // The scores must go out before endGame, which destroys the game they are read from.
    sendScores();
    if (game.over()) {
        endGame(true);
        return;
    }
    // The player who finished starts the next hand.
    dealAgain(s);
}

void TableSession::showRack(SeatPlayer& player, const cmd::ShowRack& show) {
    // The rack sent must match what the server holds for that seat, so a partner cannot be shown
    // tiles the player does not have.
    if (player.seat < 0 || !game_ || !game_->handRunning() || !options_.paired || !options_.showRack ||
        !game_->holdsExactly(player.seat, show.rack)) {
        refuse(player, 'e');
        return;
    }
    // A reference into the array, so the assignment below records the time of this show. With an
    // interval of 5000 ms and a last show at 20000, a request at 23000 is refused, one at 25000
    // goes through, and the refused one does not extend the wait.
    std::int64_t& last = lastRackShow_[static_cast<std::size_t>(player.seat)];
    if (last != 0 && context_.now() - last < context_.config.rackShowIntervalMs) {
        refuse(player, 'e');
        return;
    }
    last = context_.now();
    if (SeatPlayer* partner = playerAt(Game::partnerOf(player.seat))) {
        partner->deliver(line::partnerRack(show.rack));
    }
    player.deliver(line::rackShown());
}

void TableSession::doubles(SeatPlayer& player) {
    // chooseDoubles comes last in the condition because it makes the choice as well as checking
    // it; it must not run for someone without a seat.
    if (player.seat < 0 || !game_ || !game_->chooseDoubles(player.seat)) {
        refuse(player, 'd');
        return;
    }
    toSeated(line::doublesNotice(player.name));
}

// A move the person made: the run of time-outs is over.
void TableSession::noteOwnMove(const SeatPlayer& player) {
    // Moves made by the clock in a person's name pass through move() as well. They must not clear
    // the count, or a run of time-outs would never build up.
    if (!playingFor_ && player.isPerson() && player.seat >= 0) {
        clock_.setTimeouts(player.seat, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Votes
// ---------------------------------------------------------------------------------------------

void TableSession::startVote(SeatPlayer& player, const cmd::VoteStart& start) {
    if (player.seat < 0 || !game_) {
        refuse(player, 'u');
        return;
    }
    const std::int64_t now = context_.now();
    // The interval applies to the table, not to each player, and attempts turned down here do not
    // restart it. voted_ marks whether there has been a vote at all, so lastVoteAt_ needs no
    // special value.
    if (vote_ || (voted_ && now - lastVoteAt_ < context_.config.voteIntervalMs)) {
        player.deliver(line::voteNotice(net::VoteNoticeKind::TooSoon));
        return;
    }
    TableVote vote;
    vote.kind = start.kind;
    if (start.kind == net::VoteKind::Expel) {
        for (int s = 0; s < 4; ++s) {
            const SeatPlayer* seated = playerAt(s);
            if (seated != nullptr && seated->name == start.name) {
                vote.targetSeat = s;
            }
        }
        if (vote.targetSeat < 0 || vote.targetSeat == player.seat) {
            refuse(player, 'u');
            return;
        }
        vote.target = start.name;
    } else if (start.kind == net::VoteKind::Swap && !options_.paired) {
        refuse(player, 'u');  // partners exist only in a paired game
        return;
    }
    // The voters are fixed now: persons seated and present, without the one to be expelled. Bots
    // and kept seats have no voice.
    for (int s = 0; s < 4; ++s) {
        const SeatPlayer* seated = playerAt(s);
        if (seated != nullptr && seated->isPerson() && !seated->isAway() && s != vote.targetSeat) {
            vote.eligible.insert(seated->id());
        }
    }
    // Starting a vote counts as the starter's own yes.
    vote.yes.insert(player.id());
    vote.serial = ++context_.voteSerial;
    voted_ = true;
    lastVoteAt_ = now;
    const std::string question =
        start.kind == net::VoteKind::Expel
            ? line::voteNotice(net::VoteNoticeKind::ExpelAsked, vote.target)
            : line::voteNotice(start.kind == net::VoteKind::Cancel ? net::VoteNoticeKind::CancelAsked
                                                                   : net::VoteNoticeKind::SwapAsked);
    // Copied out because `vote` is moved from on the next lines, and because vote_ may change
    // while the question is being delivered.
    const std::uint64_t serial = vote.serial;
    const std::set<ConnId> eligible = vote.eligible;
    vote_ = std::move(vote);
    player.deliver(line::voteNotice(net::VoteNoticeKind::Counted));
    for (ConnId id : eligible) {
        if (SeatPlayer* voter = roster_.find(id); voter != nullptr && id != player.id()) {
            voter->deliver(question);
        }
    }
    TableDirectory& directory = directory_;
    const std::string tableName = name();
    // The serial comes from the shared context and not from this table, so an old timer cannot end
    // a later vote, not even at a new table with the same name.
    context_.timers.schedule(context_.config.voteTimeoutMs, [&directory, tableName, serial] {
        TableSession* t = directory.findTable(tableName);
        if (t != nullptr && t->vote_ && t->vote_->serial == serial) {
            t->vote_.reset();  // unanswered questions count as no
        }
    });
    // The starter's yes may already be enough, for instance when no other person is present.
    decideVote();
}

void TableSession::answerVote(SeatPlayer& player, const cmd::VoteAnswer& answer) {
    if (!vote_ || !vote_->mayAnswer(player.id())) {
        refuse(player, 'u');
        return;
    }
    (answer.yes ? vote_->yes : vote_->no).insert(player.id());
    player.deliver(line::voteNotice(net::VoteNoticeKind::Counted));
    decideVote();
}

// Called after each change that can settle a vote: its start, an answer, or a departure. The
// number of people present is counted anew each time, so departures lower it. A passed vote may
// end the game and close the table, so callers must not count on either afterwards.
void TableSession::decideVote() {
    if (!vote_ || !game_) {
        return;
    }
    const TableVote::Verdict verdict = vote_->verdict(presentPeopleSeated());
    if (verdict == TableVote::Verdict::Failed) {
        vote_.reset();
        return;
    }
    if (verdict == TableVote::Verdict::Open) {
        return;
    }
    // Copied and cleared before acting, because endGame and startGame reset vote_ themselves and
    // the details are still needed here.
    const TableVote passed = *vote_;
    vote_.reset();
    if (passed.kind == net::VoteKind::Expel) {
        // The expelled player's points are shared out: that player ends the game with none. Only
        // the expulsion of a person that a second person approved is rated: expelling a bot, or a
        // vote carried by one voice, changes nobody's rating.
        const SeatPlayer* target = playerAt(passed.targetSeat);
        // Decided before endGame, which empties the seat. The starter's yes alone makes 1, so at
        // least one more person must have agreed for the result to be rated.
        const bool rated = target != nullptr && target->isPerson() && passed.yes.size() >= 2;
        game_->scores()[static_cast<std::size_t>(passed.targetSeat)] = 0;
        toSeated(line::voteNotice(net::VoteNoticeKind::Expelled));
        // The game ends for all four. The expelled person loses the seat like the others, but is
        // not removed from the table's users.
        endGame(rated);
    } else if (passed.kind == net::VoteKind::Cancel) {
        toSeated(line::voteNotice(net::VoteNoticeKind::GameOver));
        endGame(false);
    } else {
        // Partners change places: the players of seats 2 and 3 swap, and the game starts again.
        std::swap(seats_[1], seats_[2]);
        toSeated(line::voteNotice(net::VoteNoticeKind::Swapped));
        // Ids 11, 12, 13, 14 have become 11, 13, 12, 14, so each moved player's own seat number
        // must follow. Clearing viewShift here also keeps startGame from sending these two the
        // seat line again.
        for (int s : {1, 2}) {
            if (SeatPlayer* moved = playerAt(s)) {
                moved->seat = s;
                moved->viewShift = 0;
                moved->deliver(line::seat(s + 1, options_.paired, options_.pointsIndex, options_.showRack));
            }
        }
        startGame();
    }
}

}  // namespace zarn::server
