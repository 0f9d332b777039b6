#pragma once
// The clock's own chime volume, as a slider of 0 to 100: the level follows
// the slider as people hear it. Loudness halves with every 10 dB, so the
// level is 10 dB per halving of the slider: 100 is the tune as written
// (0 dB), 50 is -10 dB, 25 is -20 dB, 10 is -33.2 dB, 1 is -66.4 dB, and 0
// is silent. The volume travels inside the MIDI file the clock writes (the
// channels' volume controllers), so every synthesizer that plays the file
// plays it at that level and no mixer of the system is touched.
#include <string>

constexpr int FullVolume = 100;

// The level in dB for a slider value, 0 for 100 and above; -200 stands for
// silent (0 and below).
double VolumeDb(int percent);

// The standard MIDI file with every channel's volume scaled to percent: a
// volume controller at the start of each track for every channel the track
// uses (scaled from the General MIDI default of 100) and every volume
// controller of the file scaled by the same factor. At 100 and above, and
// for bytes that are no MIDI file the scaler can read, the bytes as given.
std::string ScaleMidiVolume(const std::string& bytes, int percent);
