/*
 * Computes wood and felt pixel by pixel from seeded noise, so the same size and seed give the same
 * picture again. Each texture turns its noise into one number per pixel: for wood a blend between
 * a light and a dark colour, for felt a brightness factor on one base colour.
 */
#include "Materials.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Palette.h"

namespace zarn::artgen {
namespace {

int mix(int a, int b, double t) {
    return static_cast<int>(std::lround(a + (b - a) * t));
}

double smoothStep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

QImage woodTexture(QSize size, uint32_t seed, bool vertical) {
    QImage image(size, QImage::Format_RGB32);
    const QColor light = woodLight();
    const QColor dark = woodDark();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Swapping the axes here is all that turns the grain. The noise below runs much slower
            // along u than across v, which stretches its blotches into streaks.
            const double u = vertical ? y : x;  // along the grain
            const double v = vertical ? x : y;  // across it
            const double warp = fractalNoise(u * 0.006, v * 0.05, seed, 4);
            // Rings repeat about every 7.7 pixels across the grain (1 / 0.13), and the warp bends
            // them by up to 6 ring widths.
            const double ring = v * 0.13 + warp * 6.0;
            const double lateWood = smoothStep(0.55, 1.0, 0.5 + 0.5 * std::sin(2.0 * M_PI * ring));
            const double fibre = fractalNoise(u * 0.07, v * 0.9, seed + 7, 2);
            const double broad = fractalNoise(u * 0.01, v * 0.08, seed + 13, 3);
            // The raw sum runs from -0.12 to 1.03, hence the clamp.
            const double t = std::clamp(0.38 * lateWood + 0.42 * fibre + 0.35 * broad - 0.12, 0.0, 1.0);
            line[x] = qRgb(mix(light.red(), dark.red(), t), mix(light.green(), dark.green(), t),
                           mix(light.blue(), dark.blue(), t));
        }
    }
    return image;
}

QImage feltTexture(int side, uint32_t seed) {
    QImage image(side, side, QImage::Format_RGB32);
    const QColor base = feltColor();
    // The cloud repeats after this many 16-pixel cells, so `side` should be a multiple of 16 for
    // the edges to meet: 128 gives 8 cells. Below 16 the count is 0, which turns wrapping off.
    const int cells = side / 16;
    Rng rng(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Broad cloudy variation that wraps at the edges, plus a fine per-pixel nap.
            const double cloud = fractalNoise(x / 16.0, y / 16.0, seed, 3, cells);
            const double nap = rng.uniform() - 0.5;
            // The factor stays between about 0.89 and 1.06, so a bright base channel could pass
            // 255 without the clamp.
            const double k = 0.93 + 0.09 * cloud + 0.08 * nap;
            line[x] = qRgb(std::clamp(static_cast<int>(base.red() * k), 0, 255),
                           std::clamp(static_cast<int>(base.green() * k), 0, 255),
                           std::clamp(static_cast<int>(base.blue() * k), 0, 255));
        }
    }
    return image;
}

}  // namespace zarn::artgen
