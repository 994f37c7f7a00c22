#pragma once
// The table window's picture of the table outside the tiles: seats, turn, scores and the table's
// settings. Plain data, kept in one place and changed by the table's operations.

#include <array>
#include <string>

namespace zarn::table {

/// The values of TableState::TurnPhase: what the user may do now.
namespace TurnPhases {
inline constexpr int kNoGame = -1;     // no hand is running
inline constexpr int kDraw = 0;        // the user's turn: draw from the centre or take the left discard
inline constexpr int kDiscard = 1;     // the user holds fifteen tiles: discard or finish
inline constexpr int kOthersTurn = 2;  // another player's turn
}  // namespace TurnPhases

struct TableState {
    int GameState = -1;                 // the user's absolute seat 1..4 while taking part in a game, else -1
    int TurnSeat = 0;                   // the relative seat whose turn it is, 1..4; 0 when no game runs
    int TurnPhase = TurnPhases::kDraw;  // one of TurnPhases
    std::array<std::string, 4> SeatNames;    // by absolute seat 1..4 (index 0..3)
    std::array<std::string, 4> SeatRatings;  // decimal texts, by absolute seat
    std::array<int, 4> Scores{};             // by absolute seat
    int StartPoints = 0;                     // 5, 7, 11 or 21
    bool PairedGame = false;                 // seats 1 and 3 against 2 and 4
    bool ShowRackAllowed = false;            // partners may show their racks
    int CentreCount = 0;                     // tiles left in the centre pile
    std::string PendingDeal;                 // a received deal not yet laid out
    bool DrawPending = false;                // a centre draw awaits the server's answer
    int DrawSlot = 0;                        // where the drawn tile goes
    bool MayShowIndicator = false;           // the indicator may still be shown this hand
    bool DoublesChosen = false;              // the user goes doubles this hand

    bool playing() const { return GameState != -1; }
};

}  // namespace zarn::table
