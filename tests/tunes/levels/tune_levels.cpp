// tune_levels [--wav <folder>] <folder of parts> <soundfont.sf2>...: renders every chime part
// through the clock's MIDI device with each soundfont and prints, as
// Markdown tables, per part its peak, the level of its loudest 400 ms, its
// length, how long it rings above -50 dBFS, its leading silence, the level
// left at its end and the strikes heard; then the spread of each set and
// the band all sets lie in, and one set of each instrument at the chime
// volumes 100, 50, 10 and 0. With --wav the renders are kept as
// <folder>/<soundfont name>/<part>.wav.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "tests/tunes/levels/partsound.h"

namespace {

std::string Strikes(const std::vector<double>& onsets) {
  std::string text;
  for (double at : onsets) {
    char item[16];
    std::snprintf(item, sizeof item, "%s%.2f", text.empty() ? "" : " ", at);
    text += item;
  }
  return text;
}

void Table(const std::string& font, const std::vector<TPartSound>& parts) {
  std::printf("\n%s\n\n", font.c_str());
  std::printf("| part | peak dBFS | loudest 400 ms dBFS | length s | above -50 dBFS s | leading silence ms | end dB | strikes s |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|---|\n");
  for (const TPartSound& part : parts)
    std::printf("| %s | %.1f | %.1f | %.2f | %s%.2f | %.0f | %.0f | %s |\n", part.Name.c_str(), part.PeakDb, part.LoudestDb,
                part.Length, part.RingCut ? ">" : "", part.RingSeconds, part.LeadSeconds * 1000, part.EndDb,
                Strikes(part.Strikes).c_str());

  const std::vector<TSetLevels> sets = SetLevels(parts);
  if (sets.empty()) return;
  std::printf("\n| set | quietest part dBFS | loudest part dBFS | spread dB |\n|---|--:|--:|--:|\n");
  double low = 0, high = -200, spread = 0;
  for (const TSetLevels& set : sets) {
    std::printf("| %s | %.1f | %.1f | %.1f |\n", set.Name.c_str(), set.Quietest, set.Loudest, set.Spread());
    low = std::min(low, set.Quietest);
    high = std::max(high, set.Loudest);
    spread = std::max(spread, set.Spread());
  }
  double peak = -200;
  for (const TPartSound& part : parts) peak = std::max(peak, part.PeakDb);
  std::printf("\nloudest peak %.1f dBFS; widest set %.1f dB; all parts of all sets between %.1f and %.1f dBFS (%.1f dB)\n",
              peak, spread, low, high, high - low);
}

// The chimes part of one set of each instrument at the volumes of the
// dialog's bar, against the curve the bar follows.
void VolumeTable(const std::string& folder, const std::string& font) {
  const int volumes[] = {100, 50, 10, 0};
  std::printf("\n%s, loudest 400 ms in dBFS, and below the part at 100 (the curve: 0, -10.0, -33.2, silent)\n\n",
              font.c_str());
  std::printf("| set | 100 | 50 | 10 | 0 |\n|---|--:|--:|--:|--:|\n");
  const std::string scratch = (std::filesystem::temp_directory_path() / "tune_levels_volume").string();
  for (const char* set : InstrumentSets) {
    double full = 0;
    std::string row = std::string("| ") + set;
    for (int volume : volumes) {
      TPartSound sound;
      MeasurePartAtVolume(folder + "/1" + set + ".mid", volume, scratch, sound);
      if (volume == 100) full = sound.LoudestDb;
      char cell[48];
      if (volume == 100) std::snprintf(cell, sizeof cell, " | %.1f", sound.LoudestDb);
      else if (sound.LoudestDb <= -119) std::snprintf(cell, sizeof cell, " | silent");
      else std::snprintf(cell, sizeof cell, " | %.1f (%.1f)", sound.LoudestDb, sound.LoudestDb - full);
      row += cell;
    }
    std::printf("%s |\n", row.c_str());
  }
  std::filesystem::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  std::string wavFolder;
  if (argc > 2 && std::string(argv[1]) == "--wav") {
    wavFolder = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: tune_levels [--wav <folder>] <folder of parts> <soundfont.sf2>...\n");
    return 2;
  }
  Application()->Initialize("offscreen");
  MidiDeviceRenderToMemory(true);
  for (int i = 2; i < argc; ++i) {
    MidiDeviceSetSoundFontFile(argv[i]);
    std::string wavs;
    if (!wavFolder.empty()) {
      wavs = wavFolder + "/" + std::filesystem::path(argv[i]).stem().string();
      std::filesystem::create_directories(wavs);
    }
    Table(argv[i], MeasureFolder(argv[1], wavs));
    VolumeTable(argv[1], argv[i]);
  }
  MidiDeviceShutdown();
  return 0;
}
