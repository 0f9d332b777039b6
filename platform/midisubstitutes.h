#pragma once
// Test substitutes for the MIDI sequencer device of mididevice.h: where the
// soundfont comes from, and audio rendered into memory instead of through
// an audio driver. The program itself sets none. A backend whose sequencer
// plays through the system, not through a synthesizer of its own, takes
// them without effect and says so by MidiDeviceRendersAudio.
#include <cstdint>
#include <string>
#include <vector>

// Whether the device's audio is this process's own, rendered by the
// synthesizer: only then do the soundfont and driver settings below count
// and MidiDeviceTakeAudio hand back what was played.
bool MidiDeviceRendersAudio();

// The folder searched instead of the synthesizer's configured default and
// the system's folders (the user's soundfont still first); an empty text
// restores them. A file, when set, is the only soundfont tried. Either
// change frees the synthesizer; no sequence may be open.
void MidiDeviceSetSoundFontFolder(const std::string& folder);
void MidiDeviceSetSoundFontFile(const std::string& file);

// The audio drivers tried in turn, by the synthesizer's names; an empty
// list restores the backend's own order. Any open sequence is closed.
void MidiDeviceSetAudioDrivers(const std::vector<std::string>& drivers);

// Renders into memory, driven by MidiDeviceRenderMs, instead of through an
// audio driver. Switching closes any open sequence and the stream.
void MidiDeviceRenderToMemory(bool on);
// Renders ms milliseconds of audio (stereo, 16 bit, MidiDeviceSampleRate;
// silence while no stream is open), then delivers the notices that became
// due meanwhile by dispatching posted messages. The idle close of the
// stream follows the rendered time.
void MidiDeviceRenderMs(int ms);
// The samples rendered since the last call, interleaved left and right.
std::vector<std::int16_t> MidiDeviceTakeAudio();
int MidiDeviceSampleRate();
