// bench_sound: the cost of the MIDI player. Prints the time of the first
// open (synthesizer and soundfont), the resident memory with the soundfont
// loaded, the delay from the start of play to the first audible sample in
// the offline render, and the render speed. With --audio it also opens the
// real audio stream and prints how long that takes.
//
//   bench_sound [--audio] [soundfont.sf2]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "sound/playmidi.h"
#include "sound/testmidi.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// "Audible": louder than -60 dB of full scale.
constexpr int kAudible = 33;

}  // namespace

int main(int argc, char** argv) {
  bool audio = false;
  std::string soundFont;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--audio")
      audio = true;
    else
      soundFont = arg;
  }
  Application()->Initialize("offscreen");
  std::string tune = "/tmp/bench_sound_tune.mid";
  std::ofstream(tune, std::ios::binary) << TestMidiBytes();
  MidiDeviceRenderToMemory(true);
  if (!soundFont.empty()) MidiDeviceSetSoundFontFile(soundFont);

  long before = ResidentKb();
  TPlayMidi player;
  auto start = Clock::now();
  if (!player.PlayFile(tune, true)) {
    std::printf("the player cannot open the test tune (no soundfont?)\n");
    return 1;
  }
  double firstOpen = MsSince(start);
  long loaded = ResidentKb();

  // Offline: find the first audible sample after the play command.
  std::vector<std::int16_t> samples;
  start = Clock::now();
  int renderedMs = 0;
  while (player.Playing && renderedMs < 60000) {
    MidiDeviceRenderMs(50);
    renderedMs += 50;
    std::vector<std::int16_t> block = MidiDeviceTakeAudio();
    samples.insert(samples.end(), block.begin(), block.end());
  }
  double renderTime = MsSince(start);
  long playing = ResidentKb();
  std::size_t first = 0;
  while (first < samples.size() && std::abs(samples[first]) < kAudible) ++first;
  double firstAudibleMs = double(first / 2) * 1000.0 / MidiDeviceSampleRate();

  start = Clock::now();
  player.PlayFile(tune, true);
  double reopen = MsSince(start);
  player.Stop();

  std::printf("soundfont:                         %s\n", soundFont.empty() ? "system default" : soundFont.c_str());
  std::printf("first open (synthesizer, font):    %.1f ms\n", firstOpen);
  std::printf("later open and play:               %.2f ms\n", reopen);
  std::printf("resident memory before:            %.1f MB\n", before / 1024.0);
  std::printf("resident memory, soundfont loaded: %.1f MB\n", loaded / 1024.0);
  std::printf("resident memory, tune played:      %.1f MB\n", playing / 1024.0);
  std::printf("play start to first audible sample (offline render): %.2f ms\n", firstAudibleMs);
  std::printf("offline render: %d ms of music in %.1f ms (%.0fx real time)\n", renderedMs, renderTime,
              renderedMs / renderTime);

  if (audio) {
    MidiDeviceRenderToMemory(false);
    start = Clock::now();
    bool opened = player.PlayFile(tune, true);
    double streamOpen = MsSince(start);
    if (opened) {
      std::printf("open with the real audio stream:   %.1f ms\n", streamOpen);
      // The end notice and the stream's idle close, through the message loop.
      auto played = Clock::now();
      while (player.Playing && MsSince(played) < 60000) {
        Application()->ProcessMessages();
        Sleep(2);
      }
      double endMs = MsSince(played);
      while (MidiDeviceAudioOpen() && MsSince(played) < 60000) {
        Application()->ProcessMessages();
        Sleep(2);
      }
      std::printf("end noticed after:                 %.0f ms (the music lasts 5250 ms)\n", endMs);
      std::printf("stream closed after the end:       %.0f ms\n", MsSince(played) - endMs);
    } else {
      std::printf("no audio output could be opened (%.1f ms)\n", streamOpen);
    }
    player.Stop();
  }
  MidiDeviceShutdown();
  std::remove(tune.c_str());
  return 0;
}
