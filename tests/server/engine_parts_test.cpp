// Parts of the engine on their own: the queue of scheduled work with its keyed deadlines (the
// tables' turn clocks), and the counting of a table vote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/TableVote.h"
#include "server/TimerQueue.h"

namespace zarn::server {
namespace {

TEST(TimerQueue, RunsWorkInTimeOrderAndTimersDueTogetherInTheOrderScheduled) {
    TimerQueue queue;
    std::vector<std::string> ran;
    // "c" and "d" share a due time but are scheduled with another timer between them, so the order
    // they run in comes from scheduling alone.
    queue.schedule(30, [&] { ran.push_back("c"); });
    queue.schedule(10, [&] { ran.push_back("a"); });
    queue.schedule(30, [&] { ran.push_back("d"); });
    queue.schedule(-5, [&] { ran.push_back("now"); });  // a delay below zero means at once
    queue.schedule(20, [&] {
        ran.push_back("b");
        queue.schedule(0, [&] { ran.push_back("b+"); });  // scheduled while running: due, runs too
    });
    EXPECT_EQ(queue.nextDue(), 0);
    // The callback receives the keys of deadlines that have passed. This test sets none, so it
    // does nothing.
    queue.runDue([](const std::string&) {});
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    queue.advanceTo(25);
    queue.runDue([](const std::string&) {});
    // The clock stands at 25 when "b" runs, so "b+" falls due at 25 and runs in the same pass,
    // well ahead of the timers at 30.
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "a", "b", "b+"}));
    EXPECT_EQ(queue.nextDue(), 30);
    queue.advanceTo(10);  // the clock never goes back
    EXPECT_EQ(queue.now(), 25);
    queue.advanceTo(30);
    queue.runDue([](const std::string&) {});
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "a", "b", "b+", "c", "d"}));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.nextDue().has_value());
}

TEST(TimerQueue, ADeadlineIsMovedNotAddedAndGoesBeforeATimerOnlyWhenEarlier) {
    struct Case {
        std::int64_t deadline;
        std::int64_t timer;
        std::vector<std::string> order;
    };
    for (const Case& c : std::vector<Case>{
             {10, 20, {"masa", "timer"}},
             {20, 10, {"timer", "masa"}},
             {15, 15, {"timer", "masa"}},
         }) {
        TimerQueue queue;
        std::vector<std::string> ran;
        // The arguments are the key, its present deadline and the new one. A present deadline of 0
        // means that the key has none yet.
        queue.moveDeadline("masa", 0, 5);
        queue.moveDeadline("masa", 5, c.deadline);  // the same table's clock, moved
        queue.schedule(c.timer, [&] { ran.push_back("timer"); });
        // One deadline and one timer. Had the second move added an entry instead of replacing the
        // first, there would be three.
        EXPECT_EQ(queue.size(), 2u);
        // Both are long overdue by the time the queue runs, so the order must come from their due
        // times. At 15 and 15 the timer wins the tie.
        queue.advanceTo(100);
        queue.runDue([&](const std::string& key) { ran.push_back(key); });
        EXPECT_EQ(ran, c.order) << "deadline " << c.deadline << ", timer " << c.timer;
    }
}

TEST(TimerQueue, ARemovedDeadlineNeverFires) {
    TimerQueue queue;
    queue.moveDeadline("a", 0, 10);
    queue.moveDeadline("b", 0, 20);
    // A new deadline of 0 takes the key out, so the next due time becomes 20 instead of 10.
    queue.moveDeadline("a", 10, 0);
    EXPECT_EQ(queue.nextDue(), 20);
    queue.advanceTo(50);
    std::vector<std::string> fired;
    queue.runDue([&](const std::string& key) { fired.push_back(key); });
    EXPECT_EQ(fired, std::vector<std::string>{"b"});
}

TEST(TableVote, PassesWithMoreThanHalfAndNeverOnOneVoiceBesideAnotherPerson) {
    struct Case {
        int eligible;
        int yes;
        int no;
        int people;  // present people seated, the target included
        TableVote::Verdict verdict;
        const char* why;
    };
    using V = TableVote::Verdict;
    // The rows agree on one rule: yes votes must exceed half of the people, and the vote fails
    // once the open answers cannot bring that about. With 3 people, one yes and one no, the last
    // voter can still make it 2 of 3, so it is open; 2 against 2 of 4 can never reach 3.
    for (const Case& c : std::vector<Case>{
             {1, 1, 0, 1, V::Passed, "the only person at a table of bots decides alone"},
             {2, 1, 0, 2, V::Open, "two people: the second must agree"},
             {2, 2, 0, 2, V::Passed, "both agree"},
             {2, 1, 1, 2, V::Failed, "one says no: it cannot pass any more"},
             {1, 1, 0, 2, V::Failed, "two people and two bots: neither can expel the other"},
             {3, 2, 0, 3, V::Passed, "two of three"},
             {3, 1, 1, 3, V::Open, "one of three, one against: the third decides"},
             {4, 2, 0, 4, V::Open, "half of four is not enough"},
             {4, 3, 0, 4, V::Passed, "three of four"},
             {4, 2, 2, 4, V::Failed, "two against of four"},
         }) {
        TableVote vote;
        ConnId next = 1;
        for (int k = 0; k < c.eligible; ++k) {
            const ConnId voter = next++;
            vote.eligible.insert(voter);
            // The first voters say yes, the next ones no and the rest stay silent, so nobody is
            // counted on both sides.
            if (k < c.yes) {
                vote.yes.insert(voter);
            } else if (k < c.yes + c.no) {
                vote.no.insert(voter);
            }
        }
        EXPECT_EQ(vote.verdict(c.people), c.verdict) << c.why;
    }
}

TEST(TableVote, OnlyAnEligibleVoterAnswersAndOnlyOnce) {
    TableVote vote;
    vote.eligible = {1, 2, 3};
    // The starter's yes is entered directly, without going through an answer.
    vote.yes = {1};
    EXPECT_FALSE(vote.mayAnswer(1)) << "the starter's vote is in";
    EXPECT_TRUE(vote.mayAnswer(2));
    EXPECT_FALSE(vote.mayAnswer(9)) << "not asked";
    vote.no.insert(2);
    EXPECT_FALSE(vote.mayAnswer(2));
    vote.forget(2);  // left the table: neither a voter nor a no any more
    EXPECT_FALSE(vote.mayAnswer(2));
    EXPECT_EQ(vote.eligible.size(), 2u);
    EXPECT_TRUE(vote.no.empty());
    // Voters 1 and 3 remain with one yes. That is only half of two people, but voter 3 can still
    // agree, so the vote stays open.
    EXPECT_EQ(vote.verdict(2), TableVote::Verdict::Open);
}

}  // namespace
}  // namespace zarn::server
