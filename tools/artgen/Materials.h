#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

namespace zarn::artgen {

// A wood texture of `size` with its grain along x, or along y when `vertical`; `seed` picks the
// pattern. Opaque.
QImage woodTexture(QSize size, uint32_t seed, bool vertical = false);

// A square of green baize that tiles seamlessly. Opaque.
QImage feltTexture(int side, uint32_t seed);

}  // namespace zarn::artgen
