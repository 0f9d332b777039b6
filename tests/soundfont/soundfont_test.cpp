// The order in which soundfonts are tried: the settings' SoundFont=, then
// FluidSynth's configured default, then the system's folders; a font that
// does not load is passed over for the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/soundfontlocator.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "tests/common/craftedsoundfont.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

const std::string kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Folders of names only: the locator lists them, loading is tried elsewhere.
//   sf2/      default-GM.sf2 (a link to a.sf2), a.sf2, B.SF2, notes.txt,
//             folder.sf2/ (a folder), gone.sf2 (a dangling link)
//   sf3/      default-GM.sf3, only.sf3
//   empty/
class SoundFontLocatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = MakeTestHome("soundfont-locator");
    for (const char* folder : {"sf2/folder.sf2", "sf3", "empty"}) fs::create_directories(root + "/" + folder);
    for (const char* file : {"sf2/a.sf2", "sf2/B.SF2", "sf2/notes.txt", "sf3/default-GM.sf3", "sf3/only.sf3"})
      std::ofstream(root + "/" + file) << "x";
    fs::create_symlink("a.sf2", root + "/sf2/default-GM.sf2");
    fs::create_symlink("missing.sf2", root + "/sf2/gone.sf2");
  }
  static void TearDownTestSuite() { RemoveTestHome(root); }
  static std::string At(const std::string& name) { return name.empty() || name[0] == '/' ? name : root + "/" + name; }

  static inline std::string root;
};

struct LocatorCase {
  const char* name;
  std::string user, configured;
  std::vector<std::string> folders, expected;  // relative to the fixture unless absolute
};

TEST_F(SoundFontLocatorTest, TriesTheUsersFileThenTheConfiguredDefaultThenTheFolders) {
  const std::vector<LocatorCase> cases = {
      {"user path first", "/home/u/my.sf2", "/cfg/default-GM.sf3", {"sf2"},
       {"/home/u/my.sf2", "/cfg/default-GM.sf3", "sf2/default-GM.sf2", "sf2/B.SF2", "sf2/a.sf2"}},
      {"a missing user file is still tried, then the rest", "/nowhere/x.sf2", "", {"sf3"},
       {"/nowhere/x.sf2", "sf3/default-GM.sf3", "sf3/only.sf3"}},
      {"a relative user path is ignored", "fonts/my.sf2", "/cfg/default-GM.sf3", {}, {"/cfg/default-GM.sf3"}},
      {"configured default before the folders", "", "/cfg/default-GM.sf3", {"sf3", "sf2"},
       {"/cfg/default-GM.sf3", "sf3/default-GM.sf3", "sf3/only.sf3", "sf2/default-GM.sf2", "sf2/B.SF2", "sf2/a.sf2"}},
      {"the configured default found again in a folder comes once", "", "sf3/default-GM.sf3", {"sf3"},
       {"sf3/default-GM.sf3", "sf3/only.sf3"}},
      {"sf3 only", "", "", {"sf3"}, {"sf3/default-GM.sf3", "sf3/only.sf3"}},
      {"none", "", "", {"empty", "no-such-folder"}, {}},
  };
  for (const LocatorCase& c : cases) {
    TSoundFontPlaces places{c.user, At(c.configured), {}};
    for (const std::string& folder : c.folders) places.folders.push_back(At(folder));
    std::vector<std::string> expected;
    for (const std::string& name : c.expected) expected.push_back(At(name));
    EXPECT_EQ(SoundFontCandidates(places), expected) << c.name;
  }
}

// The real synthesizer: which font it ends up with. A font file that is no
// soundfont stands for one that fails to load.
class SoundFontLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kTimGM6mb)) << "the timgm6mb-soundfont package is needed";
    home = MakeTestHome("soundfont-load");
    fs::create_directories(home + "/fonts");
    fs::create_directories(home + "/empty");
    std::ofstream(home + "/broken.sf2") << "RIFF, but no soundfont";
    fs::create_symlink(kTimGM6mb, home + "/fonts/good.sf2");
    MidiDeviceRenderToMemory(true);
  }
  void TearDown() override {
    MidiDeviceSetUserSoundFont("");
    MidiDeviceSetSoundFontFolder("");
    MidiDeviceShutdown();
    RemoveTestHome(home);
  }
  std::string Loaded(const std::string& user, const std::string& folder) {
    MidiDeviceSetUserSoundFont(user);
    MidiDeviceSetSoundFontFolder(folder);
    MidiDevicePrepare();
    return MidiDeviceLoadedSoundFont();
  }
  std::string home;
};

TEST_F(SoundFontLoadTest, TakesTheFirstFontThatLoads) {
  EXPECT_EQ(Loaded(kTimGM6mb, home + "/fonts"), kTimGM6mb) << "the user's font wins";
  EXPECT_EQ(Loaded(home + "/broken.sf2", home + "/fonts"), home + "/fonts/good.sf2") << "a broken user font is skipped";
  EXPECT_EQ(Loaded(home + "/missing.sf2", home + "/fonts"), home + "/fonts/good.sf2") << "a missing user font is skipped";
  EXPECT_EQ(Loaded(home + "/broken.sf2", home + "/empty"), "") << "nothing loads";
  EXPECT_FALSE(MidiDeviceSynthLoaded());
}

// A soundfont that loads but sounds nothing (its sample headers point past
// its end) is passed over with one line instead of the synthesizer's
// warnings; a soundfont of one sine is small, but not silent.
TEST_F(SoundFontLoadTest, ASilentFontIsPassedOverWithOneLine) {
  struct Row {
    const char* name;
    TCraftedSoundFont how;
    bool taken;
  } rows[] = {
      {"samples past the end", {1, true}, false},
      {"one sine", {1, false}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string font = home + "/" + row.name + ".sf2";
    std::ofstream(font, std::ios::binary) << CraftedSoundFont(row.how);
    testing::internal::CaptureStderr();
    const std::string loaded = Loaded(font, home + "/fonts");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, row.taken ? font : home + "/fonts/good.sf2");
    const auto lines = std::count(said.begin(), said.end(), '\n');
    if (row.taken) {
      EXPECT_EQ(said.find(font), std::string::npos) << said;
    } else {
      EXPECT_EQ(lines, 1) << said;
      EXPECT_NE(said.find(font), std::string::npos) << said;
      EXPECT_NE(said.find("silent"), std::string::npos) << said;
    }
  }
}

// Without a test folder the system's places count, FluidSynth's own
// default first (on Debian 12 /usr/share/sounds/sf3/default-GM.sf3, the
// link the soundfont packages keep).
TEST_F(SoundFontLoadTest, TheConfiguredDefaultComesBeforeTheSystemFolders) {
  const std::string configured = "/usr/share/sounds/sf3/default-GM.sf3";
  if (!fs::exists(configured)) GTEST_SKIP() << "no " << configured << " on this machine";
  EXPECT_EQ(Loaded("", ""), configured);
  EXPECT_EQ(Loaded(home + "/broken.sf2", ""), configured);
}

}  // namespace
