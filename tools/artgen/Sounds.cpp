/*
 * Builds four short effects by mixing synthesised voices into a buffer, levelling the mix and
 * storing it as a WAVE file. Each recipe adds its voices first and calls finish last, because
 * finish scales and fades whatever has been mixed by then.
 */
#include "Sounds.h"

#include "ArtOutput.h"
#include "Noise.h"
#include "Synth.h"

namespace zarn::artgen {
namespace {

constexpr int kSampleRate = 22050;

// Equal-tempered pitches used by the chimes.
constexpr double kG5 = 783.99;
constexpr double kC5 = 523.25;
constexpr double kE5 = 659.26;
constexpr double kC6 = 1046.50;
constexpr double kE6 = 1318.51;

}  // namespace

SoundBuffer dealSound() {
    SoundBuffer sound(kSampleRate, 0.55);
    sound.addRustle(0.0, 0.5, 0.06, 17);
    Rng rng(2024);
    // A quick run of clicks that thins out, as a hand of tiles lands on the rack.
    double at = 0.008;
    // The time limit leaves room for the last click: it starts before 0.47 s and rings for 0.06 s,
    // inside the 0.55 s buffer.
    for (int i = 0; i < 17 && at < 0.47; ++i) {
        sound.addClick(at, rng.uniform(2100, 4300), rng.uniform(0.45, 1.0), rng.next());
        // Gaps start at 16 to 36 ms and stretch by 3 % of that per click.
        at += rng.uniform(0.016, 0.036) * (1.0 + i * 0.03);
    }
    sound.finish(0.7);
    return sound;
}

SoundBuffer ownTurnSound() {
    SoundBuffer sound(kSampleRate, 0.6);
    sound.addBell(0.0, kG5, 0.55, 0.8);
    // This note ends at 0.13 + 0.47 = 0.6 s, exactly the buffer's length; a longer one would lose
    // its fade-out.
    sound.addBell(0.13, kC6, 0.47, 0.9);
    sound.addBell(0.13, kC6 * 0.5, 0.4, 0.15);  // a soft octave below for warmth
    sound.finish(0.6);
    return sound;
}

SoundBuffer finishSound() {
    SoundBuffer sound(kSampleRate, 0.6);
    sound.addBrass(0.0, kC5, 0.07, 0.6);
    // Each short note fades for 60 ms after its 70 ms, so it overlaps the next, which enters 75 ms
    // after it.
    sound.addBrass(0.075, kE5, 0.07, 0.6);
    sound.addBrass(0.15, kG5, 0.07, 0.6);
    sound.addBrass(0.225, kC6, 0.28, 0.7);
    sound.addBrass(0.225, kG5, 0.28, 0.35);
    sound.addBell(0.225, kE6, 0.37, 0.25);
    sound.finish(0.72);
    return sound;
}

SoundBuffer otherTurnSound() {
    SoundBuffer sound(kSampleRate, 0.12);
    sound.addClick(0.004, 1700.0, 1.0, 99);
    // With a single voice the click's own gain does not matter; this peak alone sets the loudness.
    sound.finish(0.35);
    return sound;
}

void writeSounds(ArtOutput& out) {
    out.saveBytes(QStringLiteral("sounds/sound1.wav"), dealSound().toWav());
    out.saveBytes(QStringLiteral("sounds/sound2.wav"), ownTurnSound().toWav());
    out.saveBytes(QStringLiteral("sounds/sound3.wav"), finishSound().toWav());
    out.saveBytes(QStringLiteral("sounds/sound4.wav"), otherTurnSound().toWav());
}

}  // namespace zarn::artgen
