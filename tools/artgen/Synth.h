#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace zarn::artgen {

// A tiny additive synthesiser for the game's four short sounds. Samples are floats in a buffer of
// fixed length; voices are mixed in by adding.
class SoundBuffer {
public:
    SoundBuffer(int sampleRate, double seconds);

    int sampleRate() const { return rate_; }
    double seconds() const { return static_cast<double>(samples_.size()) / rate_; }

    // Two tiles knocking together at time `at`: a short noise burst ringing through two resonances
    // around `pitch` Hz. `seed` varies the burst.
    void addClick(double at, double pitch, double gain, uint64_t seed);
    // A struck bell at `frequency` with inharmonic upper partials, ringing out over `length` seconds.
    void addBell(double at, double frequency, double length, double gain);
    // A brassy note with a soft attack and release, held for `length` seconds.
    void addBrass(double at, double frequency, double length, double gain);
    // Band-limited noise whose loudness rises and falls over [at, at + length]: the rustle of tiles
    // sliding over each other.
    void addRustle(double at, double length, double gain, uint64_t seed);

    // Scales the mix so its loudest sample is `peak` (0..1) and fades the very ends, so the sound
    // starts and stops without a click.
    void finish(double peak);

    // The mix as a WAVE file: PCM, 16 bits, mono.
    QByteArray toWav() const;

private:
    void add(long index, double value);

    int rate_;
    std::vector<double> samples_;
};

}  // namespace zarn::artgen
