#pragma once
// The hands of the running game as the end-of-hand panel and the score sheet tell them: who
// finished and how, and every player's points before and after. Plain state, no widgets.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "rules/HandEvaluation.h"

namespace zarn::table {

/// One hand's end. Text is UTF-8.
struct HandEnd {
    int number = 0;                    // 1 for the game's first hand
    std::string how;                   // "ali eli bitirdi (okey ile)." or "Masada taş kalmadı ..."
    std::array<std::string, 4> names;  // by absolute seat
    std::array<int, 4> before{};       // the points at the deal
    std::array<int, 4> after{};        // the points the server gave after the hand
    bool scored = false;               // false: the hand is replayed, nobody's points changed
};

/// How a finish reads: the finisher's name (UTF-8) and the server's move with the whole rack.
std::string finishText(const std::string& name, const net::Rack& rack, int slot, net::WireTile indicator);

class HandLog {
public:
    /// A new game: the sheet starts empty.
    void newGame();
    /// A hand was dealt with these points (they may change during the hand: an indicator show).
    void dealt(const std::array<int, 4>& scores, net::WireTile indicator);
    /// The finisher's move ("p code 4 rack slot"); the points follow with the next score line.
    void finished(const std::string& name, const net::Rack& rack, int slot);
    /// The centre pile ran out: the hand ends without points and is dealt again.
    const HandEnd& centreRanOut(const std::array<std::string, 4>& names, const std::array<int, 4>& scores);
    /// The points after the hand; the hand's end, ready to tell. Nullopt without a hand dealt.
    std::optional<HandEnd> scored(const std::array<std::string, 4>& names, const std::array<int, 4>& after);

    /// The scored hands of this game, oldest first.
    const std::vector<HandEnd>& sheet() const { return sheet_; }
    /// The last hand's end (scored or replayed); what the panel shows.
    const std::optional<HandEnd>& last() const { return last_; }
    /// Goes up with every hand's end, so the view knows to show the panel.
    int endCount() const { return endCount_; }

private:
    std::vector<HandEnd> sheet_;
    std::optional<HandEnd> last_;
    std::array<int, 4> before_{};
    net::WireTile indicator_{};
    bool inHand_ = false;
    std::string how_;
    int endCount_ = 0;
};

}  // namespace zarn::table
