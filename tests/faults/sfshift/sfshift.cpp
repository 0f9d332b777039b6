// sfshift: writes a copy of a soundfont whose samples lie elsewhere in the
// file (tests/common/shiftedsoundfont.h), for the soundfont swap check.
// Usage: sfshift source.sf2 target.sf2 bytes
#include <cstdio>
#include <cstdlib>

#include "tests/common/shiftedsoundfont.h"
#include "tests/common/testfiles.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sfshift source.sf2 target.sf2 bytes\n");
    return 2;
  }
  const std::string shifted = ShiftedSoundFont(ReadFile(argv[1]), std::strtoul(argv[3], nullptr, 10));
  if (shifted.empty()) {
    std::fprintf(stderr, "sfshift: %s is no soundfont\n", argv[1]);
    return 1;
  }
  WriteFile(argv[2], shifted);
  return 0;
}
