#include "server/TurnClock.h"

#include <algorithm>
#include <utility>

namespace zarn::server {

void TurnClock::setDue(std::int64_t due) {
    context_.timers.moveDeadline(key_, due_, due);
    due_ = due;
}

void TurnClock::stop() {
    seat_ = -1;
    deadline_ = 0;
    warnAt_ = 0;
    playsTurn_ = false;
    setDue(0);
}

void TurnClock::start(int seat) {
    const EngineConfig& config = context_.config;
    stop();
    seat_ = seat;
    if (standIn_[index(seat)]) {
        // The person is away: the server plays the turn after a bot's thinking time.
        playsTurn_ = true;
        setDue(context_.now() + context_.thinkingTime());
        return;
    }
    if (config.turnTimeoutMs <= 0) {
        return;
    }
    // Each player's first turn of a hand is longer: the others are still reading the finished hand.
    const bool first = std::exchange(firstTurn_[index(seat)], false);
    const std::int64_t limit = config.turnTimeoutMs + (first ? std::max(0, config.firstTurnExtraMs) : 0);
    deadline_ = context_.now() + limit;
    const std::int64_t lead = std::min<std::int64_t>(config.turnWarningMs, limit / 2);
    warnAt_ = lead > 0 ? deadline_ - lead : 0;
    setDue(warnAt_ != 0 ? warnAt_ : deadline_);
}

bool TurnClock::warningDue() const {
    return warnAt_ != 0 && context_.now() < deadline_;
}

std::int64_t TurnClock::warn() {
    warnAt_ = 0;
    setDue(deadline_);
    return (deadline_ - context_.now() + 999) / 1000;
}

void TurnClock::clearSeat(int seat) {
    timeouts_[index(seat)] = 0;
    standIn_[index(seat)] = false;
}

void TurnClock::newGame() {
    timeouts_.fill(0);
    standIn_.fill(false);
}

}  // namespace zarn::server
