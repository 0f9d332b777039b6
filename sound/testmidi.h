#pragma once
// The built-in test tune: written to "Test-Midi.mid" in the temp data folder
// and handed to the desktop's default handler, so that the user can check
// that MIDI sound works at all.
#include <string>

// Failures are shown to the user with the text of the failed step. The
// tune plays at the chime volume given (sound/chimevolume.h).
void PlayTestMidi(int volume = 100);
// Deletes the test tune's file; part of the support library's end.
void DeleteTestMidi();

// The tune's bytes (a 101-byte standard MIDI file) and its file name.
std::string TestMidiBytes();
std::string TestMidiFileName();
