#pragma once
// How long a standard MIDI file plays: from its first tick to its last
// event (the end of its longest track, which is where the player reports
// the end), through its tempo map. Read from the bytes alone, so that the
// clock knows an intro's length before it plays it.
#include <string>

// Milliseconds, rounded to the nearest; -1 when the bytes are no standard
// MIDI file this reader can follow (bad chunks, an event cut short, data
// without a status). Tempo events count from whichever track holds them.
int MidiPlayLengthMs(const std::string& bytes);
