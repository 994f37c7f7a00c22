#include "server/Shuffle.h"

namespace zarn::server {

std::uint64_t uniformBelow(std::mt19937_64& rng, std::uint64_t bound) {
    // 2^64 mod bound, in 64-bit arithmetic: (2^64 - bound) mod bound.
    const std::uint64_t incomplete = (0 - bound) % bound;
    while (true) {
        const std::uint64_t x = rng();
        // x is accepted when x < 2^64 - incomplete, i.e. x <= UINT64_MAX - incomplete.
        if (x <= UINT64_MAX - incomplete) {
            return x % bound;
        }
    }
}

}  // namespace zarn::server
