#pragma once
// A small soundfont written from scratch: one sample (a sine) or more, one
// instrument, and presets numbered from 0 that all play it. For hostile
// cases: many more presets than any soundfont has (which the synthesizer's
// parser takes seconds to read), or sample headers that point past the
// file's end (which it accepts, and then sounds nothing).
#include <string>

struct TCraftedSoundFont {
  int presets = 1;
  bool samplesPastEnd = false;
  // Sample headers: the first is played, the others only listed.
  int samples = 1;
};

std::string CraftedSoundFont(const TCraftedSoundFont& how);
