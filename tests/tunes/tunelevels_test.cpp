// How every part sounds through the clock's own MIDI device with the
// soundfont the run command installs: levels, balance, ring and strikes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "sound/chimevolume.h"
#include "tests/common/testhome.h"
#include "tests/tunes/levels/partsound.h"

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class TuneLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(SoundFont) || !MidiDeviceRendersAudio()) return;
    ProcessTestHome("tunes");
    MidiDeviceRenderToMemory(true);
    MidiDeviceSetSoundFontFile(SoundFont);
    parts = MeasureFolder(TUNES_MID_DIR);
    MidiDeviceShutdown();
  }
  void SetUp() override {
    if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    ASSERT_EQ(parts.size(), 54u);
  }
  static const TPartSound& Part(const std::string& name) {
    return *std::find_if(parts.begin(), parts.end(), [&](const TPartSound& p) { return p.Name == name; });
  }
  static std::vector<TPartSound> parts;
};

std::vector<TPartSound> TuneLevels::parts;

}  // namespace

TEST_F(TuneLevels, LoudestPeaksNearSixBelowFullScaleAndNoneAboveThree) {
  double loudest = -120;
  for (const TPartSound& part : parts) {
    SCOPED_TRACE(part.Name);
    EXPECT_LE(part.PeakDb, -3.0);
    EXPECT_GE(part.LoudestDb, -30.0) << "heard";
    loudest = std::max(loudest, part.PeakDb);
  }
  EXPECT_GE(loudest, -9.0);
}

TEST_F(TuneLevels, PartsOfASetWithinThreeDecibelsAndAllSetsWithinSix) {
  const std::vector<TSetLevels> sets = SetLevels(parts);
  ASSERT_EQ(sets.size(), 28u) << "Rustic, never listed, is left out";
  double low = 0, high = -120;
  for (const TSetLevels& set : sets) {
    EXPECT_LE(set.Spread(), 3.0) << set.Name << " from " << set.Quietest << " to " << set.Loudest << " dBFS";
    low = std::min(low, set.Quietest);
    high = std::max(high, set.Loudest);
  }
  EXPECT_LE(high - low, 6.0) << "from " << low << " to " << high << " dBFS";
}

TEST_F(TuneLevels, StrokesAreOneStrikeAndBellsRingOn) {
  for (const TPartSound& part : parts) {
    SCOPED_TRACE(part.Name);
    if (part.Kind() == '1') {
      EXPECT_EQ(part.Strikes.size(), 1u) << "twelve strokes must be countable";
    }
    EXPECT_LT(part.LeadSeconds, 0.05);
    EXPECT_LE(part.EndDb, -26.0) << "rung out when the next part cuts it off";
  }
  // The hour bell rings on past its part, to the next stroke and after the
  // last one; a damped bell fell below -50 dBFS after 1.6 s.
  EXPECT_GE(Part("1Westminster.mid").RingSeconds, 2.5);
}

// The chime volume follows its curve through the synthesizer: each
// instrument's level below its full one within 1.5 dB of the curve at 50
// and 10, and silent at 0.
TEST_F(TuneLevels, TheChimeVolumeFollowsItsCurveForEveryInstrument) {
  MidiDeviceRenderToMemory(true);
  MidiDeviceSetSoundFontFile(SoundFont);
  const std::string scratch = std::string(TUNES_SCRATCH_DIR) + "/volume";
  for (const char* set : InstrumentSets) {
    SCOPED_TRACE(set);
    const std::string part = std::string(TUNES_MID_DIR) + "/1" + set + ".mid";
    TPartSound full;
    ASSERT_TRUE(MeasurePartAtVolume(part, 100, scratch, full));
    EXPECT_NEAR(full.LoudestDb, Part(std::string("1") + set + ".mid").LoudestDb, 0.2) << "100 is the part itself";
    for (int volume : {50, 10}) {
      TPartSound sound;
      ASSERT_TRUE(MeasurePartAtVolume(part, volume, scratch, sound));
      EXPECT_NEAR(sound.LoudestDb - full.LoudestDb, VolumeDb(volume), 1.5) << volume;
    }
    TPartSound silent;
    ASSERT_TRUE(MeasurePartAtVolume(part, 0, scratch, silent));
    EXPECT_LE(silent.PeakDb, -90) << "silent";
  }
  MidiDeviceShutdown();
}
