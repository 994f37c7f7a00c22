#pragma once
// Ratings (the figure in user-list entries) after a game: Elo over the final scores. In a points
// game every player meets the three others; in a paired game each player meets the other pair.

#include <array>

namespace zarn::server {

/// New ratings by seat (0..3) from the ratings before the game and the final scores.
std::array<int, 4> rateGame(const std::array<int, 4>& ratings, const std::array<int, 4>& scores,
                            bool pairedGame);

}  // namespace zarn::server
