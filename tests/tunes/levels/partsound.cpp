/*
 * Plays chime parts through the MIDI device, which renders into memory, and turns the samples into
 * levels, ring time, leading silence and onsets. MeasurePart does the work; the folder and volume
 * functions hand it files, and SetLevels condenses its results per set. The device is shared by
 * all of them, so parts are measured one after another and audio still waiting is taken off before
 * each starts. Audio is interleaved stereo, two samples to a frame.
 */
#include "tests/tunes/levels/partsound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "sound/chimevolume.h"
#include "sound/playmidi.h"
#include "tests/common/midireader.h"
#include "tests/common/testfiles.h"

namespace {

constexpr int StepMs = 10;

// The floor of 1e-6 keeps log10 away from zero: silence reads as -120 dB, the figure a fresh
// TPartSound starts with.
double Db(double level) { return 20 * std::log10(std::max(level, 1e-6)); }

// Root mean square of frames [from, to) of stereo audio, full scale 1.
double Rms(const std::vector<std::int16_t>& audio, std::size_t from, std::size_t to) {
  // A range running past the audio is cut to the frames there are; one left empty gives 0 instead
  // of a division by zero.
  to = std::min(to, audio.size() / 2);
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from * 2; i < to * 2; ++i) sum += double(audio[i]) * audio[i];
  return std::sqrt(sum / double((to - from) * 2)) / 32768.0;
}

// 10 ms windows: an onset rises above 1.5 times the mean of the five
// windows before it (bells ring over one another, so a sharper rule misses
// strikes) and above 5 % of the loudest window, 100 ms after the last one.
std::vector<double> Onsets(const std::vector<double>& windows) {
  std::vector<double> found;
  if (windows.empty()) return found;
  const double top = *std::max_element(windows.begin(), windows.end());
  // Far enough back that a strike in the very first window passes the spacing test.
  int last = -100;
  for (int i = 0; i < int(windows.size()); ++i) {
    double before = 0;
    const int from = std::max(i - 5, 0);
    for (int k = from; k < i; ++k) before += windows[std::size_t(k)];
    before /= std::max(i - from, 1);
    // The comparisons are strict, so a silent render, with every window and top at 0, gives no
    // onset.
    if (windows[std::size_t(i)] > 1.5 * before && windows[std::size_t(i)] > 0.05 * top && i - last >= 10) {
      found.push_back(i * StepMs / 1000.0);
      last = i;
    }
  }
  return found;
}

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& audio) {
  const std::uint32_t rate = std::uint32_t(MidiDeviceSampleRate());
  const std::uint32_t size = std::uint32_t(audio.size() * 2);
  std::string out = "RIFF";
  // 36 bytes follow this field besides the samples: 4 for WAVE, 24 for the fmt chunk, 8 for the
  // data header.
  PutLittle(out, 36 + size, 4);
  out += "WAVEfmt ";
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 2, 2);
  PutLittle(out, rate, 4);
  PutLittle(out, rate * 4, 4);
  PutLittle(out, 4, 2);
  PutLittle(out, 16, 2);
  out += "data";
  PutLittle(out, size, 4);
  for (std::int16_t sample : audio) PutLittle(out, std::uint16_t(sample), 2);
  WriteFile(path, out);
}

}  // namespace

std::string TPartSound::SetName() const {
  // substr(1) would throw on an empty name, hence the 0.
  std::string name = Name.substr(Name.empty() ? 0 : 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0) name.resize(name.size() - 4);
  return name;
}

bool MeasurePart(const std::string& path, TPartSound& sound, const std::string& wav) {
  sound = TPartSound();
  sound.Name = std::filesystem::path(path).filename().string();
  TMidiReader midi;
  const std::string bytes = ReadFile(path);
  if (!midi.Read(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) return false;
  sound.Length = midi.Seconds();

  TPlayMidi player;
  // Drops audio left over from an earlier part, so that frame 0 is the start of this one.
  MidiDeviceTakeAudio();
  if (!player.PlayFile(path, true)) return false;
  std::vector<std::int16_t> audio;
  int ms = 0;
  int endMs = -1;
  const int limitMs = int(sound.Length * 1000) + MidiDeviceIdleCloseMs + 5000;
  // Runs on past the end of playing until the stream closes, to catch the ring; the limit stops a
  // player that never finishes.
  while (ms < limitMs && (endMs < 0 || MidiDeviceAudioOpen())) {
    MidiDeviceRenderMs(StepMs);
    ms += StepMs;
    std::vector<std::int16_t> block = MidiDeviceTakeAudio();
    audio.insert(audio.end(), block.begin(), block.end());
    if (endMs < 0 && !player.Playing) endMs = ms;
  }
  player.Stop();
  if (endMs < 0) return false;
  if (!wav.empty()) WriteWav(wav, audio);

  const std::size_t rate = std::size_t(MidiDeviceSampleRate());
  const std::size_t frames = audio.size() / 2;
  const std::size_t step = rate * StepMs / 1000;
  int peak = 0;
  for (std::int16_t s : audio) peak = std::max(peak, std::abs(int(s)));
  sound.PeakDb = Db(peak / 32768.0);

  double loudest = 0;
  // Windows of 400 ms move on by 10 ms. A render shorter than one window leaves loudest at 0,
  // which is -120 dB.
  for (std::size_t at = 0; at + rate * 4 / 10 <= frames; at += step) loudest = std::max(loudest, Rms(audio, at, at + rate * 4 / 10));
  sound.LoudestDb = Db(loudest);

  const double floor = std::pow(10.0, -50 / 20.0);
  std::size_t ringEnd = 0;
  // The last window above the floor wins, so a quiet gap between strikes does not end the ring.
  for (std::size_t at = 0; at + rate / 20 <= frames; at += step)
    if (Rms(audio, at, at + rate / 20) > floor) ringEnd = at + rate / 20;
  sound.RingSeconds = double(ringEnd) / double(rate);
  // The stream closed on a sound still above the floor.
  sound.RingCut = ringEnd + 2 * step > frames;

  // -60 dB of 32768 truncates to 32, so a sample of 33 is the first to count as sound.
  const int audible = int(32768 * std::pow(10.0, -60 / 20.0));
  std::size_t first = 0;
  while (first < audio.size() && std::abs(int(audio[first])) <= audible) ++first;
  sound.LeadSeconds = double(first / 2) / double(rate);

  // The written end of the part, not of the render: the ring after it counts neither for EndDb nor
  // for the strikes.
  const std::size_t end = std::size_t(std::lround(sound.Length * double(rate)));
  sound.EndDb = Db(Rms(audio, end > rate / 10 ? end - rate / 10 : 0, end)) - sound.PeakDb;

  std::vector<double> windows;
  for (std::size_t at = 0; at + step <= std::min(frames, end); at += step) windows.push_back(Rms(audio, at, at + step));
  sound.Strikes = Onsets(windows);
  return true;
}

std::vector<TPartSound> MeasureFolder(const std::string& folder, const std::string& wavFolder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".mid") files.push_back(entry.path().string());
  // directory_iterator promises no order; sorting makes the tables repeatable and groups parts by
  // their leading digit.
  std::sort(files.begin(), files.end());
  std::vector<TPartSound> parts;
  for (const std::string& file : files) {
    TPartSound sound;
    const std::string wav =
        wavFolder.empty() ? std::string() : wavFolder + "/" + std::filesystem::path(file).stem().string() + ".wav";
    if (!MeasurePart(file, sound, wav)) sound.PeakDb = sound.LoudestDb = -120;
    parts.push_back(sound);
  }
  return parts;
}

std::vector<TSetLevels> SetLevels(const std::vector<TPartSound>& parts) {
  std::map<std::string, TSetLevels> sets;
  // Only a chimes part opens a set; the second pass widens it with the others. Chimes at -20,
  // intro at -26 and dong at -18 give -26 to -18, a spread of 8 dB.
  for (const TPartSound& part : parts)
    if (part.Kind() == '1') sets[part.SetName()] = {part.SetName(), part.LoudestDb, part.LoudestDb};
  for (const TPartSound& part : parts) {
    auto set = sets.find(part.SetName());
    if (set == sets.end()) continue;
    set->second.Quietest = std::min(set->second.Quietest, part.LoudestDb);
    set->second.Loudest = std::max(set->second.Loudest, part.LoudestDb);
  }
  std::vector<TSetLevels> levels;
  for (const auto& [name, set] : sets) levels.push_back(set);
  return levels;
}

const char* const InstrumentSets[5] = {"Westminster", "Calm Tranquilness", "Charm", "Cheerful", "Muted Tinkle"};

bool MeasurePartAtVolume(const std::string& path, int volume, const std::string& scratch, TPartSound& sound) {
  std::filesystem::create_directories(scratch);
  // The copy keeps the file name, so sound.Name matches the original; scratch must therefore not
  // be the part's own folder.
  const std::string copy = scratch + "/" + std::filesystem::path(path).filename().string();
  WriteFile(copy, ScaleMidiVolume(ReadFile(path), volume));
  return MeasurePart(copy, sound);
}
