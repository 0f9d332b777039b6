#include "platform/soundfontlocator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr const char* kDefaultSoundFont = "default-GM.sf2";

}  // namespace

std::vector<std::string> SoundFontCandidates(const std::string& folder, const std::string& file) {
  if (!file.empty()) return {file};
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::path dir(folder.empty() ? kSystemSoundFontFolder : folder);
  if (fs::is_regular_file(dir / kDefaultSoundFont, error)) names.push_back((dir / kDefaultSoundFont).string());
  std::vector<std::string> others;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == ".sf2" && it->path().filename() != kDefaultSoundFont && it->is_regular_file(error))
      others.push_back(it->path().string());
  }
  std::sort(others.begin(), others.end());
  names.insert(names.end(), others.begin(), others.end());
  return names;
}
