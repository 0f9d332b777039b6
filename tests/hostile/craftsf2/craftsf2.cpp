// Writes a crafted soundfont for the checks: craftsf2 FILE PRESETS [past-end [SAMPLES]]
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/common/craftedsoundfont.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: craftsf2 FILE PRESETS [past-end [SAMPLES]]\n";
    return 2;
  }
  TCraftedSoundFont how;
  how.presets = std::atoi(argv[2]);
  how.samplesPastEnd = argc > 3 && std::string(argv[3]) == "past-end";
  if (argc > 4) how.samples = std::atoi(argv[4]);
  std::ofstream(argv[1], std::ios::binary) << CraftedSoundFont(how);
  return 0;
}
