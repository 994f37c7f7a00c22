#pragma once
// The server's own ways of drawing from its random generator, so that one seed gives the same deals,
// tokens and bots with every standard library.
//
// The generator is std::mt19937_64, whose sequence of outputs the C++ standard fixes (its 10,000th
// output from the default seed is 9981545732273789042 on every conforming library). What the
// standard leaves to each library is how std::uniform_int_distribution and std::shuffle turn those
// outputs into numbers in a range and orders: so the server uses neither, and draws as below.

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace zarn::server {

/// A number in [0, bound) with every value equally likely (bound > 0): one 64-bit output `x` of the
/// generator gives `x % bound`, unless `x` lies in the incomplete block at the top of the range
/// (x >= 2^64 - (2^64 mod bound)); then the output is discarded and the next one is taken.
std::uint64_t uniformBelow(std::mt19937_64& rng, std::uint64_t bound);

/// Fisher–Yates from the back: for i = n-1 down to 1, element i changes places with element
/// uniformBelow(rng, i + 1). Every order is equally likely, and n - 1 draws are made.
template <typename T>
void shuffleInPlace(std::vector<T>& items, std::mt19937_64& rng) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(uniformBelow(rng, i));
        std::swap(items[i - 1], items[j]);
    }
}

}  // namespace zarn::server
