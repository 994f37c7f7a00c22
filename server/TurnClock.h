#pragma once
// A table's turn clock: one deadline per table, for the person whose turn it is, kept in the
// engine's queue under the table's name and moved as turns pass (never a timer per turn). It also
// keeps, per seat, the time-outs in a row, whether the server stands in for the person, and whether
// the seat has had its first turn of the hand (which is longer). The table session decides whose
// turn is timed and what happens when the clock is due; this class keeps the times.

#include <array>
#include <cstdint>
#include <string>

#include "server/EngineContext.h"

namespace zarn::server {

class TurnClock {
public:
    TurnClock(EngineContext& context, std::string key) : context_(context), key_(std::move(key)) {}

    /// No turn is timed.
    void stop();
    /// The person in `seat` is to move: the clock runs for them, or, while the server stands in
    /// for them, for a bot's thinking time before the server plays the turn.
    void start(int seat);
    /// The engine's queue handed the deadline back: it is no longer queued.
    void expired() { due_ = 0; }

    /// The seat the clock runs for, -1 for none.
    int seat() const { return seat_; }
    /// This turn is the server's to play for the person (it stands in).
    bool playsThisTurn() const { return playsTurn_; }
    /// The warning is due rather than the end of the turn.
    bool warningDue() const;
    /// Gives the warning: the clock runs on to the end of the turn; returns the seconds left.
    std::int64_t warn();

    /// The seat's time-outs in a row, after counting one more.
    int countTimeout(int seat) { return ++timeouts_[index(seat)]; }
    void setTimeouts(int seat, int count) { timeouts_[index(seat)] = count; }
    bool standsIn(int seat) const { return standIn_[index(seat)]; }
    void setStandsIn(int seat, bool standIn) { standIn_[index(seat)] = standIn; }
    /// A seat changes hands: its run of time-outs and the stand-in end.
    void clearSeat(int seat);
    /// A new game: no time-outs, nobody stood in for.
    void newGame();
    /// A new hand: every seat's next turn is its first of the hand.
    void newHand() { firstTurn_.fill(true); }

private:
    static std::size_t index(int seat) { return static_cast<std::size_t>(seat); }
    void setDue(std::int64_t due);

    EngineContext& context_;
    std::string key_;
    int seat_ = -1;
    std::int64_t deadline_ = 0;
    std::int64_t warnAt_ = 0;  // 0: warned already (or no warning)
    bool playsTurn_ = false;
    std::int64_t due_ = 0;  // the deadline in the queue, 0 for none
    std::array<int, 4> timeouts_{};
    std::array<bool, 4> standIn_{};
    std::array<bool, 4> firstTurn_{};
};

}  // namespace zarn::server
