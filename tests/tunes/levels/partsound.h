#pragma once
// How a chime part sounds through the clock's own MIDI device rendering
// into memory: its level, its ring and its strikes. The soundfont is the
// one the device is given (MidiDeviceSetSoundFontFile), the gain the one the
// device sets, so the figures are those of the real output less the sound
// server.
#include <string>
#include <vector>

struct TPartSound {
  std::string Name;          // the file name, "1Westminster.mid"
  double Length = 0;         // seconds to the part's last tick
  double PeakDb = -120;      // the loudest sample, dB of full scale
  double LoudestDb = -120;   // root mean square of the loudest 400 ms, dBFS
  double RingSeconds = 0;    // from the start until the sound stays below -50 dBFS
  bool RingCut = false;      // still above -50 dBFS when the stream closed
  double LeadSeconds = 0;    // silence before the first sample above -60 dBFS
  double EndDb = 0;          // the last 100 ms before the end, dB below the peak
  std::vector<double> Strikes;  // onsets heard, in seconds

  char Kind() const { return Name.empty() ? '?' : Name.front(); }  // '0', '1' or '2'
  std::string SetName() const;  // the name without its digit and ".mid"
};

// Plays the file from its start and renders until the device has closed
// its stream after the end (MidiDeviceIdleCloseMs), so the last strike is
// heard ringing on as it does after the last stroke of a chime. The device
// must render into memory; false when the file does not play.
// When wav is not empty, the render is written there (16-bit stereo WAV).
bool MeasurePart(const std::string& path, TPartSound& sound, const std::string& wav = {});

// Every ".mid" of the folder, by name; with wavFolder, each render is kept
// there as "<part>.wav".
std::vector<TPartSound> MeasureFolder(const std::string& folder, const std::string& wavFolder = {});

// The levels of the parts of one chime set (a set is listed by its chimes
// part; a set without one is never heard and left out).
struct TSetLevels {
  std::string Name;
  double Quietest = 0;  // loudest-400 ms level of its quietest part, dBFS
  double Loudest = 0;   // and of its loudest part
  double Spread() const { return Loudest - Quietest; }
};
std::vector<TSetLevels> SetLevels(const std::vector<TPartSound>& parts);

// The part played at a chime volume (sound/chimevolume.h), as the clock
// writes it: a scaled copy in scratch is measured. False as MeasurePart.
bool MeasurePartAtVolume(const std::string& path, int volume, const std::string& scratch, TPartSound& sound);

// The chimes part of one set of each instrument, by set name.
extern const char* const InstrumentSets[5];
