#pragma once
// The engine's clock and its queue of scheduled work. The program around the engine tells it the
// time; nothing here reads a clock. Work is one-off timers (a bot's next command, a vote's end, the
// quiet time after a direct answer, …) plus keyed deadlines: at most one per key, moved rather than
// added to, which is how a table keeps exactly one turn clock however many turns pass.

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarn::server {

class TimerQueue {
public:
    std::int64_t now() const { return now_; }
    /// Moves the clock forward (never back).
    void advanceTo(std::int64_t nowMs);

    /// Runs `run` once, `delayMs` from now (at once when not positive: at the next runDue).
    void schedule(std::int64_t delayMs, std::function<void()> run);
    /// Moves the deadline of `key` from `oldDue` to `due` (0 for none, either way).
    void moveDeadline(const std::string& key, std::int64_t oldDue, std::int64_t due);

    /// Runs everything due by now, earliest first (timers in the order they were scheduled when
    /// due together; a deadline before a timer due at the same moment only when strictly earlier).
    /// A due deadline is removed and handed to `onDeadline` with its key.
    void runDue(const std::function<void(const std::string&)>& onDeadline);
    /// When runDue next has something to do.
    std::optional<std::int64_t> nextDue() const;
    /// Timers and deadlines waiting.
    std::size_t size() const { return timers_.size() + deadlines_.size(); }

private:
    struct Timer {
        std::int64_t due;
        std::uint64_t order;
        std::function<void()> run;
        bool operator>(const Timer& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    std::int64_t now_ = 0;
    std::uint64_t order_ = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::set<std::pair<std::int64_t, std::string>> deadlines_;  // (due, key), one per key
};

}  // namespace zarn::server
