/*
 * Generates sound by arithmetic: noise through resonant filters for knocks and rustles, sums of
 * sine waves for bells and brass. Voices add into one shared sample buffer, so they may overlap
 * and their order does not matter. Levels are free to exceed 1 while mixing; finish then brings
 * the mix to its peak, and toWav converts it to 16-bit samples without changing the buffer.
 */
#include "Synth.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace zarn::artgen {
namespace {

// A two-pole resonator (a ringing band-pass filter).
class Resonator {
public:
    // The bandwidth sets the pole radius r, and so how long the filter rings: at 22050 Hz, 70 Hz
    // gives r of about 0.990 and a decay time of about 4.5 ms. It must be positive to keep r below
    // 1, or the ringing would not die away. The input gain shrinks as r nears 1, offsetting the
    // stronger resonance.
    Resonator(double frequency, double bandwidth, int rate) {
        const double r = std::exp(-M_PI * bandwidth / rate);
        a1_ = 2.0 * r * std::cos(2.0 * M_PI * frequency / rate);
        a2_ = -r * r;
        gain_ = (1.0 - r * r) * 0.5;
    }
    // Each output depends on the previous two, so samples must be fed in order and every voice
    // needs its own filter, starting from rest.
    double step(double x) {
        const double y = gain_ * x + a1_ * y1_ + a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a1_ = 0, a2_ = 0, gain_ = 0, y1_ = 0, y2_ = 0;
};

void putLe16(QByteArray& out, uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putLe32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

}  // namespace

SoundBuffer::SoundBuffer(int sampleRate, double seconds)
    : rate_(sampleRate), samples_(static_cast<size_t>(std::lround(sampleRate * seconds)), 0.0) {}

// Samples outside the buffer are dropped, so a voice may run past either end; it is then cut off
// there, not wrapped round or given extra room.
void SoundBuffer::add(long index, double value) {
    if (index >= 0 && index < static_cast<long>(samples_.size())) {
        samples_[static_cast<size_t>(index)] += value;
    }
}

void SoundBuffer::addClick(double at, double pitch, double gain, uint64_t seed) {
    Rng rng(seed);
    // Narrow resonances ring for a few milliseconds: the hard "tock" of one tile against another.
    Resonator body(pitch, 70.0, rate_);
    // The same burst drives all three filters. This one, higher and wider in band, dies sooner
    // than the body; the low thump is the narrowest and rings longest.
    Resonator ring(pitch * 1.63, 110.0, rate_);
    Resonator thump(pitch * 0.31, 45.0, rate_);
    const long start = std::lround(at * rate_);
    const long length = std::lround(0.06 * rate_);
    for (long i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate_;
        // White noise between -1 and 1 with a decay time of 1.2 ms: only the strike itself, while
        // the filters supply the rest of the 60 ms.
        const double burst = (rng.uniform() * 2.0 - 1.0) * std::exp(-t / 0.0012);
        const double v = body.step(burst) * 1.0 + ring.step(burst) * 0.6 + thump.step(burst) * 0.8;
        add(start + i, v * gain * 12.0);
    }
}

void SoundBuffer::addBell(double at, double frequency, double length, double gain) {
    struct Partial {
        double ratio, level, decay;
    };
    static constexpr Partial kPartials[] = {
        {1.0, 1.0, 1.0}, {2.0, 0.45, 0.6}, {3.01, 0.2, 0.42}, {4.17, 0.1, 0.3}, {5.43, 0.05, 0.22}};
    const long start = std::lround(at * rate_);
    const long count = std::lround(length * rate_);
    const double attack = 0.004;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate_;
        double v = 0.0;
        for (const Partial& partial : kPartials) {
            const double f = frequency * partial.ratio;
            // A partial at or above half the sample rate would fold back as a false lower tone. At
            // 22050 Hz the highest partial drops out once the bell's pitch passes about 2030 Hz.
            if (f >= rate_ / 2.0) {
                continue;
            }
            // Decay scales with the bell's length and is quicker for higher partials, so the tone
            // mellows as it rings: in a 0.55 s bell the fundamental's decay time is 0.176 s, the
            // highest partial's about 0.039 s.
            v +=
                partial.level * std::exp(-t / (length * 0.32 * partial.decay)) * std::sin(2.0 * M_PI * f * t);
        }
        // The last 20 ms fade to silence, so a bell cut short does not end in a click.
        const double release = std::min(1.0, (length - t) / 0.02);
        const double envelope = std::min(1.0, t / attack) * release;
        add(start + i, v * envelope * gain);
    }
}

void SoundBuffer::addBrass(double at, double frequency, double length, double gain) {
    const long start = std::lround(at * rate_);
    const double release = 0.06;
    // The release comes on top of the length, so a note of 0.28 s occupies 0.34 s of the buffer.
    const long count = std::lround((length + release) * rate_);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The note brightens as it swells, like a trumpet.
        const double attack = std::min(1.0, t / 0.015);
        const double sustain = 0.75 + 0.25 * std::exp(-t / 0.05);
        const double fade = t > length ? std::max(0.0, 1.0 - (t - length) / release) : 1.0;
        const double envelope = attack * sustain * fade;
        const double vibrato = 1.0 + 0.003 * std::sin(2.0 * M_PI * 5.5 * t) * std::min(1.0, t / 0.1);
        // Phase is summed step by step because vibrato keeps changing the frequency; multiplying
        // the current frequency by t would make the pitch swing wider as the note goes on.
        phase += 2.0 * M_PI * frequency * vibrato / rate_;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h) {
            if (frequency * h >= rate_ / 2.0) {
                break;
            }
            // Upper harmonics follow the envelope a second time, which makes loud moments
            // brighter: the second has level 0.62 at full envelope but sinks towards 0.31 as the
            // note fades.
            const double level = std::pow(0.62, h - 1) * (h == 1 ? 1.0 : 0.5 + 0.5 * envelope);
            v += level * std::sin(phase * h);
        }
        add(start + i, v * envelope * gain);
    }
}

void SoundBuffer::addRustle(double at, double length, double gain, uint64_t seed) {
    Rng rng(seed);
    Resonator band(2600.0, 2400.0, rate_);
    const long start = std::lround(at * rate_);
    const long count = std::lround(length * rate_);
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count);
        // The half sine starts and ends at silence. The second factor swings between 0.2 and 1.0
        // seven times over the whole length, however long that is.
        const double envelope = std::sin(M_PI * x) * (0.6 + 0.4 * std::sin(2.0 * M_PI * 7.0 * x));
        add(start + i, band.step(rng.uniform() * 2.0 - 1.0) * envelope * gain * 6.0);
    }
}

void SoundBuffer::finish(double peak) {
    double loudest = 0.0;
    for (const double s : samples_) {
        loudest = std::max(loudest, std::abs(s));
    }
    // A silent or empty buffer has nothing to scale; going on would divide by zero.
    if (loudest <= 0.0) {
        return;
    }
    const double scale = peak / loudest;
    const size_t fadeIn = static_cast<size_t>(rate_ / 1000);  // 1 ms
    const size_t fadeOut = static_cast<size_t>(rate_ / 100);  // 10 ms
    for (size_t i = 0; i < samples_.size(); ++i) {
        double s = samples_[i] * scale;
        // The fades come after scaling, so a loudest sample lying within them ends up below the
        // peak. The first and last samples become exactly zero.
        if (i < fadeIn) {
            s *= static_cast<double>(i) / static_cast<double>(fadeIn);
        }
        const size_t fromEnd = samples_.size() - 1 - i;
        if (fromEnd < fadeOut) {
            s *= static_cast<double>(fromEnd) / static_cast<double>(fadeOut);
        }
        samples_[i] = s;
    }
}

QByteArray SoundBuffer::toWav() const {
    const auto dataBytes = static_cast<uint32_t>(samples_.size() * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes plus the data, minus
    // 8.
    putLe32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putLe32(out, 16);                                // size of the format chunk
    putLe16(out, 1);                                 // PCM
    putLe16(out, 1);                                 // mono
    putLe32(out, static_cast<uint32_t>(rate_));      // samples per second
    putLe32(out, static_cast<uint32_t>(rate_ * 2));  // bytes per second
    putLe16(out, 2);                                 // bytes per sample frame
    putLe16(out, 16);                                // bits per sample
    out.append("data", 4);
    putLe32(out, dataBytes);
    for (const double s : samples_) {
        // Clamping keeps an overshooting mix from wrapping round to the opposite sign in the
        // 16-bit cast.
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        putLe16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

}  // namespace zarn::artgen
