#pragma once

#include <cstdint>

namespace zarn::artgen {

// Deterministic pseudo-random numbers (splitmix64). The standard distributions are
// library-defined, so they could change the artwork and the sounds between toolchains.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

// Smooth value noise in [0, 1] on an integer lattice. A positive `period` wraps the lattice so
// that a texture built from it tiles seamlessly.
double valueNoise(double x, double y, uint32_t seed, int period = 0);

// Sum of `octaves` layers of value noise, each at twice the frequency and half the weight of the
// one before; normalised to [0, 1].
double fractalNoise(double x, double y, uint32_t seed, int octaves, int period = 0);

}  // namespace zarn::artgen
