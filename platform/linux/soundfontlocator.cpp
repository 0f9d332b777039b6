// The soundfont search: the user's file, FluidSynth's configured default,
// then the system's soundfont folders.
#include "platform/linux/soundfontlocator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDefaultSoundFonts = {"default-GM.sf2", "default-GM.sf3"};

bool IsSoundFontName(const fs::path& name) {
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".sf2" || extension == ".sf3";
}

bool IsDefaultName(const fs::path& name) {
  return std::find(kDefaultSoundFonts.begin(), kDefaultSoundFonts.end(), name.filename().string()) != kDefaultSoundFonts.end();
}

// The folder's soundfonts: its default links first, then the rest by name.
std::vector<std::string> FolderSoundFonts(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const std::string& name : kDefaultSoundFonts)
    if (fs::is_regular_file(dir / name, error)) names.push_back((dir / name).string());
  std::vector<std::string> others;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    if (IsSoundFontName(it->path()) && !IsDefaultName(it->path()) && it->is_regular_file(kind))
      others.push_back(it->path().string());
  }
  std::sort(others.begin(), others.end());
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

}  // namespace

std::vector<std::string> SoundFontCandidates(const TSoundFontPlaces& places) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  // A relative name would depend on the folder the clock was started from.
  if (fs::path(places.user).is_absolute()) add(places.user);
  add(places.configured);
  for (const std::string& folder : places.folders)
    for (const std::string& name : FolderSoundFonts(folder)) add(name);
  return names;
}
