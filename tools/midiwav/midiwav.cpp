// midiwav: plays a MIDI file through TPlayMidi with the device rendering
// into memory, the way the clock's ticks would drive it, and writes what
// sounded (until the stream's idle close) as a 16-bit stereo WAV file. It
// prints the end of the music and the note onsets it hears.
//
//   midiwav input.mid output.wav [soundfont.sf2]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "sound/playmidi.h"

namespace {

constexpr int kTickMs = 50;
constexpr int kLimitMs = 10 * 60 * 1000;

void PutLittleEndian(std::ofstream& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::string& name, const std::vector<std::int16_t>& samples, int rate) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  std::uint32_t bytes = std::uint32_t(samples.size() * 2);
  out.write("RIFF", 4);
  PutLittleEndian(out, 36 + bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, 2, 2);  // stereo
  PutLittleEndian(out, std::uint32_t(rate), 4);
  PutLittleEndian(out, std::uint32_t(rate * 4), 4);
  PutLittleEndian(out, 4, 2);
  PutLittleEndian(out, 16, 2);
  out.write("data", 4);
  PutLittleEndian(out, bytes, 4);
  for (std::int16_t s : samples) PutLittleEndian(out, std::uint16_t(s), 2);
  return bool(out);
}

// Onsets: 10 ms loudness windows; a window louder than three times the mean
// of the five before it and than 5 % of the loudest, 100 ms after the last.
std::vector<int> Onsets(const std::vector<std::int16_t>& samples, int rate) {
  std::size_t window = std::size_t(rate / 100) * 2;
  std::vector<double> rms;
  for (std::size_t at = 0; at + window <= samples.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
    rms.push_back(std::sqrt(sum / double(window)));
  }
  double loudest = 0;
  for (double r : rms) loudest = std::max(loudest, r);
  std::vector<int> onsets;
  for (std::size_t i = 5; i < rms.size(); ++i) {
    double mean = (rms[i - 1] + rms[i - 2] + rms[i - 3] + rms[i - 4] + rms[i - 5]) / 5;
    int ms = int(i * 10);
    if (rms[i] > 3 * mean && rms[i] > 0.05 * loudest && (onsets.empty() || ms - onsets.back() >= 100)) onsets.push_back(ms);
  }
  if (!rms.empty() && rms[0] > 0.05 * loudest) onsets.insert(onsets.begin(), 0);
  return onsets;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: midiwav input.mid output.wav [soundfont.sf2]\n");
    return 2;
  }
  Application()->Initialize("offscreen");
  MidiDeviceRenderToMemory(true);
  if (argc == 4) MidiDeviceSetSoundFontFile(argv[3]);

  TPlayMidi player;
  if (!player.PlayFile(argv[1], true)) {
    std::fprintf(stderr, "midiwav: %s cannot be played (no MIDI file, or no soundfont)\n", argv[1]);
    return 1;
  }
  std::vector<std::int16_t> samples;
  int elapsed = 0;
  auto tick = [&] {
    MidiDeviceRenderMs(kTickMs);
    std::vector<std::int16_t> audio = MidiDeviceTakeAudio();
    samples.insert(samples.end(), audio.begin(), audio.end());
    elapsed += kTickMs;
  };
  while (player.Playing && elapsed < kLimitMs) tick();
  int endMs = elapsed;
  while (MidiDeviceAudioOpen() && elapsed < kLimitMs + 2 * MidiDeviceIdleCloseMs) tick();
  player.Stop();

  int rate = MidiDeviceSampleRate();
  if (!WriteWav(argv[2], samples, rate)) {
    std::fprintf(stderr, "midiwav: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("end of music noticed at %d ms; %d ms written\nonsets (ms):", endMs, int(samples.size() / 2 * 1000 / std::size_t(rate)));
  for (int onset : Onsets(samples, rate)) std::printf(" %d", onset);
  std::printf("\n");
  MidiDeviceShutdown();
  return 0;
}
