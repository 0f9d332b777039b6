#pragma once
// Where the synthesizer's General MIDI soundfont is found. The one place
// that decides which files are tried and in what order.
#include <string>
#include <vector>

inline constexpr const char* kSystemSoundFontFolder = "/usr/share/sounds/sf2";

// The soundfonts to try, best first. A set file is the only one tried;
// else "default-GM.sf2" in the folder, then every other ".sf2" there by
// name. Only names of regular files (or links to them) are listed; whether
// a file really is a soundfont is the synthesizer's to find out.
std::vector<std::string> SoundFontCandidates(const std::string& folder, const std::string& file);
