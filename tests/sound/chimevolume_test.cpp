// The chime volume: its curve, and the MIDI files it scales.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/chimevolume.h"
#include "sound/testmidi.h"
#include "tests/common/midireader.h"

namespace {

TMidiReader Read(const std::string& bytes) {
  TMidiReader reader;
  const bool read = reader.Read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(read) << reader.Error();
  return reader;
}

// Every channel volume of the file, in track order.
std::vector<int> ChannelVolumes(const std::string& bytes) {
  std::vector<int> volumes;
  for (const auto& track : Read(bytes).Tracks)
    for (const TMidiEvent& e : track)
      if ((e.Status & 0xF0) == 0xB0 && e.Data[0] == 7) volumes.push_back(e.Data[1]);
  return volumes;
}

// The events other than channel volumes, with their times.
std::vector<std::vector<uint8_t>> OtherEvents(const std::string& bytes) {
  std::vector<std::vector<uint8_t>> events;
  for (const auto& track : Read(bytes).Tracks)
    for (const TMidiEvent& e : track) {
      if ((e.Status & 0xF0) == 0xB0 && e.Data[0] == 7) continue;
      std::vector<uint8_t> row{uint8_t(e.Tick >> 8), uint8_t(e.Tick), e.Status, e.Meta};
      row.insert(row.end(), e.Data.begin(), e.Data.end());
      events.push_back(row);
    }
  return events;
}

}  // namespace

TEST(ChimeVolume, TheCurveHalvesTheLoudnessEveryTenDecibels) {
  struct Row {
    int percent;
    double db;
  } rows[] = {{100, 0}, {150, 0}, {50, -10}, {25, -20}, {70, -5.15}, {10, -33.22}, {1, -66.44}};
  for (const Row& row : rows) EXPECT_NEAR(VolumeDb(row.percent), row.db, 0.01) << row.percent;
  EXPECT_LE(VolumeDb(0), -120) << "silent";
  EXPECT_LE(VolumeDb(-5), -120);
}

TEST(ChimeVolume, ScalesEveryChannelVolumeAndLeavesTheMusicAlone) {
  // The test tune sets its one channel's volume to 127 itself.
  const std::string tune = TestMidiBytes();
  ASSERT_EQ(ChannelVolumes(tune), std::vector<int>{127});
  struct Row {
    int percent;
    std::vector<int> volumes;  // the default 100 put first, then the tune's 127
  } rows[] = {{50, {56, 71}}, {10, {15, 19}}, {1, {2, 3}}, {0, {0, 0}}};
  for (const Row& row : rows) {
    const std::string scaled = ScaleMidiVolume(tune, row.percent);
    EXPECT_EQ(ChannelVolumes(scaled), row.volumes) << row.percent;
    EXPECT_EQ(OtherEvents(scaled), OtherEvents(tune)) << row.percent;
  }
  EXPECT_EQ(ScaleMidiVolume(tune, 100), tune) << "the file as it is at full volume";
}

TEST(ChimeVolume, RunningStatusAndEveryChannelOfATrack) {
  // One track: two meta events, notes on channels 0 and 9 in running
  // status, a volume on channel 9 at tick 96.
  const std::string track =
      std::string("\x00\xFF\x03\x01X", 5) + std::string("\x00\xFF\x01\x02Hi", 6) +
      std::string("\x00\x90\x3C\x64\x10\x3C\x00", 7) + std::string("\x00\x99\x24\x50\x60\xB9\x07\x40", 8) +
      std::string("\x00\x89\x24\x00\x00\xFF\x2F\x00", 8);
  std::string file = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0", 21);
  file.push_back(char(track.size()));
  ASSERT_EQ(track.size(), 34u);
  file += track;
  ASSERT_EQ(ChannelVolumes(file), std::vector<int>{64});
  const std::string scaled = ScaleMidiVolume(file, 50);
  EXPECT_EQ(ChannelVolumes(scaled), (std::vector<int>{56, 56, 36}));
  EXPECT_EQ(OtherEvents(scaled), OtherEvents(file));
}

TEST(ChimeVolume, BytesItCannotReadStayAsTheyAre) {
  const std::string tune = TestMidiBytes();
  const std::string cases[] = {"", "not a MIDI file", tune.substr(0, tune.size() - 3),
                               tune.substr(0, 23) + "\x40" + tune.substr(24)};
  for (const std::string& bytes : cases) EXPECT_EQ(ScaleMidiVolume(bytes, 50), bytes);
}
