#pragma once
// Where the synthesizer's General MIDI soundfont is found. The one place
// that decides which files are tried and in what order.
#include <string>
#include <vector>

// The folders Debian and other distributions install soundfonts into.
inline const std::vector<std::string> kSystemSoundFontFolders = {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3",
                                                                 "/usr/share/soundfonts"};

struct TSoundFontPlaces {
  std::string user;        // the settings' SoundFont=, empty when none
  std::string configured;  // the synthesizer library's default soundfont, empty when none
  std::vector<std::string> folders;
};

// The soundfonts to try, best first: the user's file (an absolute path,
// else ignored), the configured default, then in each folder its
// "default-GM.sf2" and "default-GM.sf3" and every other ".sf2" and ".sf3"
// there by name. Each name comes once; folder entries are listed only when
// they are regular files (or links to them). Whether a file really is a
// soundfont, and whether it loads, is the synthesizer's to find out: it
// takes the first that loads.
std::vector<std::string> SoundFontCandidates(const TSoundFontPlaces& places);
