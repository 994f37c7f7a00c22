/*
 * Produces smooth noise that depends only on position and seed. latticeValue() hashes each integer
 * point to a fixed value, valueNoise() blends the four points around a position, and
 * fractalNoise() stacks several such layers. No state is kept, so calls can come in any order.
 */
#include "Noise.h"

#include <cmath>

namespace zarn::artgen {
namespace {

double latticeValue(int ix, int iy, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(ix) * 0x8DA6B343U ^ static_cast<uint32_t>(iy) * 0xD8163841U ^
                 seed * 0xCB1AB31FU;
    h ^= h >> 15;
    h *= 0x2C1B3C6DU;
    h ^= h >> 12;
    h *= 0x297A2D39U;
    h ^= h >> 15;
    return static_cast<double>(h & 0xFFFFFFU) / static_cast<double>(0xFFFFFF);
}

// In C++ the remainder of a negative number is negative, so it is shifted up: with period 8, 8
// becomes 0 and -1 becomes 7.
int wrap(int i, int period) {
    if (period <= 0) {
        return i;
    }
    const int m = i % period;
    return m < 0 ? m + period : m;
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double valueNoise(double x, double y, uint32_t seed, int period) {
    // Floor, not truncation, keeps the cells continuous below zero: -0.25 lies in cell -1 at
    // offset 0.75.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double a = latticeValue(wrap(x0, period), wrap(y0, period), seed);
    const double b = latticeValue(wrap(x0 + 1, period), wrap(y0, period), seed);
    const double c = latticeValue(wrap(x0, period), wrap(y0 + 1, period), seed);
    const double d = latticeValue(wrap(x0 + 1, period), wrap(y0 + 1, period), seed);
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, uint32_t seed, int octaves, int period) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    // At least one octave is needed, because the sum is divided by the total weight.
    for (int i = 0; i < octaves; ++i) {
        sum += weight * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101U, period);
        total += weight;
        weight *= 0.5;
        x *= 2.0;
        y *= 2.0;
        // The period doubles along with the frequency, so every layer still wraps at the same
        // place in the texture: 8, 16, 32.
        if (period > 0) {
            period *= 2;
        }
    }
    return sum / total;
}

}  // namespace zarn::artgen
