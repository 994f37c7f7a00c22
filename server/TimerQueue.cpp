/*
 * Holds the time it is told, a heap of one-off timers and an ordered set of keyed deadlines, and
 * runs what has come due in time order. Time moves only in advanceTo; runDue then draws on both
 * stores until nothing is due.
 */
#include "server/TimerQueue.h"

#include <algorithm>

namespace zarn::server {

void TimerQueue::advanceTo(std::int64_t nowMs) {
    now_ = std::max(now_, nowMs);
}

void TimerQueue::schedule(std::int64_t delayMs, std::function<void()> run) {
    timers_.push(Timer{now_ + std::max<std::int64_t>(0, delayMs), order_++, std::move(run)});
}

void TimerQueue::moveDeadline(const std::string& key, std::int64_t oldDue, std::int64_t due) {
    if (oldDue != 0) {
        deadlines_.erase({oldDue, key});
    }
    if (due != 0) {
        deadlines_.emplace(due, key);
    }
}

void TimerQueue::runDue(const std::function<void(const std::string&)>& onDeadline) {
    while (true) {
        const bool timerDue = !timers_.empty() && timers_.top().due <= now_;
        const bool deadlineDue = !deadlines_.empty() && deadlines_.begin()->first <= now_;
        if (deadlineDue && (!timerDue || deadlines_.begin()->first < timers_.top().due)) {
            // The key is copied and its entry erased before the call, so onDeadline can queue a
            // new deadline for the same key.
            const std::string key = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            onDeadline(key);
        } else if (timerDue) {
            // Popped before it runs, since run may schedule more and reorder the heap.
            Timer timer = timers_.top();
            timers_.pop();
            timer.run();
        } else {
            break;
        }
    }
}

std::optional<std::int64_t> TimerQueue::nextDue() const {
    std::optional<std::int64_t> due;
    if (!timers_.empty()) {
        due = timers_.top().due;
    }
    if (!deadlines_.empty() && (!due || deadlines_.begin()->first < *due)) {
        due = deadlines_.begin()->first;
    }
    return due;
}

}  // namespace zarn::server
