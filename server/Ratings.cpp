/*
 * Rates a four-player game in the Elo manner, as a set of duels decided by comparing scores.
 * Changes are computed from the ratings before the game, so seat order does not matter.
 */
#include "server/Ratings.h"

#include <cmath>

namespace zarn::server {

namespace {
constexpr double kFactorPerOpponent = 10.0;

double expected(int rating, int opponent) {
    // Equal ratings give 0.5; a lead of 400 points gives 1 / 1.1, about 0.91.
    return 1.0 / (1.0 + std::pow(10.0, (opponent - rating) / 400.0));
}
}  // namespace

std::array<int, 4> rateGame(const std::array<int, 4>& ratings, const std::array<int, 4>& scores,
                            bool pairedGame) {
    std::array<int, 4> result = ratings;
    for (int me = 0; me < 4; ++me) {
        double change = 0.0;
        for (int other = 0; other < 4; ++other) {
            // In a paired game, seats 0 and 2 play against 1 and 3.
            if (other == me || (pairedGame && other % 2 == me % 2)) {
                continue;
            }
            const int mine = scores[static_cast<std::size_t>(me)];
            const int theirs = scores[static_cast<std::size_t>(other)];
            const double outcome = mine > theirs ? 1.0 : (mine == theirs ? 0.5 : 0.0);
            change += kFactorPerOpponent * (outcome - expected(ratings[static_cast<std::size_t>(me)],
                                                               ratings[static_cast<std::size_t>(other)]));
        }
        if (pairedGame) {
            // Among equals, a full win earns 3 * 5 = 15 alone and 2 * 5 * 1.5 = 15 in pairs.
            change *= 1.5;  // two opponents instead of three
        }
        result[static_cast<std::size_t>(me)] += static_cast<int>(std::lround(change));
    }
    return result;
}

}  // namespace zarn::server
