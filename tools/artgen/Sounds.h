#pragma once

#include "Synth.h"

namespace zarn::artgen {

class ArtOutput;

// The four game sounds, 22,050 Hz 16-bit mono WAVE:
//   sound1 a deal (tiles shuffled and dealt), sound2 the user's turn (a two-note chime),
//   sound3 a finish (a short fanfare), sound4 another player's turn (one soft tile click).
SoundBuffer dealSound();
SoundBuffer ownTurnSound();
SoundBuffer finishSound();
SoundBuffer otherTurnSound();

// Writes sounds/sound1.wav ... sounds/sound4.wav.
void writeSounds(ArtOutput& out);

}  // namespace zarn::artgen
