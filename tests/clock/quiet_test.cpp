// Quiet hours, the chime volume and silence for a while, against the real
// box and the synthesizer rendering into memory, on a simulated calendar:
// which chime started, and at which volume its file was written.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "clock/fasttimer.h"
#include "clock/hushtime.h"
#include "clockfixture.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "resources/carrier.h"
#include "sound/playmidi.h"
#include "tests/common/midireader.h"
#include "tests/common/testfiles.h"

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int TickMs = 50;
// The chime file as the part tables keep it: no volume of its own.
constexpr int Unscaled = -1;

struct Started {
  std::string part;
  int volume;  // the first channel volume in the chime file, or Unscaled
};

// The first channel volume controller of a MIDI file, or Unscaled.
int FirstChannelVolume(const std::string& bytes) {
  TMidiReader reader;
  if (!reader.Read(std::vector<uint8_t>(bytes.begin(), bytes.end()))) return -2;
  for (const auto& track : reader.Tracks)
    for (const TMidiEvent& e : track)
      if ((e.Status & 0xF0) == 0xB0 && e.Data.size() == 2 && e.Data[0] == 7) return e.Data[1];
  return Unscaled;
}

class QuietTest : public RenderedChimeTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    SetTickCountSource([this] { return ticks_; });
    SetLocalTimeSource([this] {
      TLocalTime t = LocalTimeAt(ms_ / 60000);
      t.Second = int(ms_ / 1000 % 60);
      t.Millisecond = int(ms_ % 1000);
      return t;
    });
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    Make();
  }

  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
  }

  // A new clock, as after a restart.
  void Make() {
    if (clock) clock->Release();
    clock = new TTocsal(nullptr, &carrier_);
    Probe(clock).FTimer->SetEnabled(false);
    clock->FStarting = false;
    clock->FOnChimeStatus = [this](TObject*, int& value, bool failed) {
      if (failed || value == 0) return;
      starts.push_back({Probe(clock).FLoadedPart, FirstChannelVolume(ReadFile(Probe(clock).FChimeFile))});
    };
  }

  void Quiet(const char* from, const char* to, int nightVolume) {
    clock->FQuietFrom = TextToDayTime(from);
    clock->FQuietTo = TextToDayTime(to);
    clock->FNightVolume = nightVolume;
  }

  // 18 December 2026 plus days, at h:m:s.
  void At(int days, int h, int m, int s) {
    TLocalTime t{2026, 12, 18, 0, 0, 0, 0};
    ms_ = ((LocalMinutes(t) + days * 1440 + h * 60 + m) * 60 + s) * 1000;
  }

  void Run(int ms) {
    for (int done = 0; done < ms; done += TickMs) {
      ticks_ += TickMs;
      ms_ += TickMs;
      MidiDeviceRenderMs(TickMs);
      clock->TimerTick();
    }
  }

  // The chime of minute m of hour h (day 0 unless given): the minute
  // before is looked at first, then a second of the minute itself; a
  // chime begun is cut off again.
  std::vector<Started> ChimeAt(int h, int m, int days = 0) {
    starts.clear();
    At(days, h, m, 0);
    ms_ -= 1000;
    Run(TickMs);
    At(days, h, m, 0);
    Run(1000);
    Probe(clock).FPlayer->Stop();
    clock->StopChime();
    return starts;
  }

  std::string FirstPart(int h, int m, int days = 0) {
    std::vector<Started> got = ChimeAt(h, m, days);
    return got.empty() ? std::string("none") : got.front().part;
  }

  TTocsal* clock = nullptr;
  std::vector<Started> starts;
  std::uint32_t ticks_ = 1000;
  std::int64_t ms_ = 0;  // the local time, in milliseconds since 1970

 private:
  TBitmap carrier_;
};

const std::string Hour = "0WESTMINSTER.MID", Quarter = "1WESTMINSTER.MID", Bells = "2WESTMINSTER.MID";

struct LevelRow {
  const char* name;
  int h, m;
  const char* from;
  const char* to;
  int night, volume;
  const char* style;
  std::string part;  // "none" when no chime is requested
  int fileVolume;    // the chime file's first channel volume
};

}  // namespace

TEST_F(QuietTest, QuietHoursAndVolumeDecideRequestAndLevel) {
  const LevelRow rows[] = {
      {"night silent holds the hour back", 23, 0, "22:00", "07:00", 0, 100, "Normal", "none", 0},
      {"the night volume sounds the hour", 23, 0, "22:00", "07:00", 30, 100, "Normal", Hour, 37},
      {"the night volume, not the product with the day's", 23, 0, "22:00", "07:00", 30, 50, "Normal", Hour, 37},
      {"the first minute is quiet", 22, 0, "22:00", "07:00", 0, 100, "Normal", "none", 0},
      {"the minute before is not", 21, 45, "22:00", "07:00", 0, 100, "Normal", Quarter, Unscaled},
      {"the last quiet quarter", 6, 45, "22:00", "07:00", 0, 100, "Normal", "none", 0},
      {"the end minute sounds by day", 7, 0, "22:00", "07:00", 0, 100, "Normal", Hour, Unscaled},
      {"midnight across midnight", 0, 0, "22:00", "07:00", 0, 100, "Normal", "none", 0},
      {"noon in a range within the day", 12, 0, "12:00", "14:00", 0, 100, "Normal", "none", 0},
      {"midnight outside a range within the day", 0, 0, "12:00", "14:00", 0, 100, "Normal", Hour, Unscaled},
      {"the end of a range within the day", 14, 0, "12:00", "14:00", 0, 100, "Normal", Hour, Unscaled},
      {"equal ends are no quiet hours", 23, 0, "22:00", "22:00", 0, 100, "Normal", Hour, Unscaled},
      {"one end absent is no quiet hours", 23, 0, "", "07:00", 0, 100, "Normal", Hour, Unscaled},
      {"ships' bells in the quiet hours", 23, 30, "22:00", "07:00", 0, 100, "Ships Bells - Standard", "none", 0},
      {"ships' bells at the night volume", 23, 30, "22:00", "07:00", 50, 100, "Ships Bells - Standard", Bells, 56},
      {"ships' bells at the end", 7, 0, "22:00", "07:00", 0, 100, "Ships Bells - Standard", Bells, Unscaled},
      {"the chime volume by day", 15, 0, "22:00", "07:00", 0, 50, "Normal", Hour, 56},
      {"the chime volume at ten", 15, 15, "", "", 0, 10, "Normal", Quarter, 15},
      {"a chime volume of 0 is silent", 15, 0, "", "", 0, 0, "Normal", "none", 0},
  };
  for (const LevelRow& row : rows) {
    SCOPED_TRACE(row.name);
    clock->SetStyle(row.style);
    Quiet(row.from, row.to, row.night);
    clock->FVolume = row.volume;
    std::vector<Started> got = ChimeAt(row.h, row.m);
    if (row.part == "none") {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().part, row.part);
    EXPECT_EQ(got.front().volume, row.fileVolume);
  }
}

TEST_F(QuietTest, ThePreviewIsNeverQuietAndVolumeChangesReachTheNextPart) {
  Quiet("22:00", "07:00", 0);
  clock->FVolume = 50;
  At(0, 23, 10, 0);
  Run(TickMs);
  clock->RequestChime(7);
  Run(TickMs);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].part, Hour);
  EXPECT_EQ(starts[0].volume, 56);
  clock->FVolume = 100;
  // Under the Windows sequencer the intro plays in real time.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       starts.size() < 2 && std::chrono::steady_clock::now() < end;) {
    Run(TickMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].part, Quarter);
  EXPECT_EQ(starts[1].volume, Unscaled) << "the stroke after the change at the new volume";
}

TEST_F(QuietTest, NextChimeHoldsBackExactlyOneChimeOfEachKind) {
  struct Row {
    const char* name;
    const char* style;
    int h, m;        // the chime held back
    int nextH, nextM;  // the one that sounds again
    std::string next;
  } rows[] = {
      {"a quarter", "Normal", 10, 15, 10, 30, Quarter},
      {"an hour", "Normal", 11, 0, 11, 15, Quarter},
      {"ships' bells", "Ships Bells - Standard", 12, 30, 13, 0, Bells},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clock->SetStyle(row.style);
    At(0, row.h, row.m, 0);
    ms_ -= 5 * 60000;
    Run(TickMs);
    clock->SilenceNextChime();
    EXPECT_TRUE(clock->SilencedForNextChime());
    EXPECT_EQ(clock->HushText(), "Silenced for the next chime");
    EXPECT_EQ(FirstPart(row.h, row.m), "none");
    EXPECT_FALSE(clock->Silenced()) << "ended by the chime it held back";
    EXPECT_EQ(clock->FSilencedUntil, 0);
    EXPECT_EQ(FirstPart(row.nextH, row.nextM), row.next);
  }
}

TEST_F(QuietTest, ForOneHourEndsByItselfAtTheMinuteAcrossARestart) {
  At(0, 14, 7, 20);
  Run(TickMs);
  clock->SilenceForMinutes(60);
  EXPECT_EQ(clock->HushText(), "Silenced until 15:08");
  const std::int64_t until = clock->FSilencedUntil;
  EXPECT_EQ(MomentText(until), "2026-12-18 15:08");
  EXPECT_EQ(FirstPart(14, 15), "none");
  Make();  // the saved moment read back by the new clock
  clock->FSilencedUntil = until;
  EXPECT_EQ(FirstPart(14, 30), "none");
  EXPECT_EQ(FirstPart(15, 0), "none");
  At(0, 15, 7, 59);
  EXPECT_TRUE(clock->Silenced());
  At(0, 15, 8, 0);
  EXPECT_FALSE(clock->Silenced());
  EXPECT_EQ(FirstPart(15, 15), Quarter);
  EXPECT_EQ(clock->FSilencedUntil, 0) << "an ended silence is dropped";
}

TEST_F(QuietTest, SoundAgainAndUntilQuietHoursEndAcrossMidnight) {
  Quiet("22:00", "07:00", 30);
  At(0, 21, 50, 0);
  Run(TickMs);
  EXPECT_EQ(clock->HushText(), "");
  clock->SilenceUntilQuietHoursEnd();
  EXPECT_EQ(MomentText(clock->FSilencedUntil), "2026-12-19 07:00");
  EXPECT_EQ(FirstPart(23, 0), "none") << "held back though the night volume would sound it";
  EXPECT_EQ(FirstPart(0, 0, 1), "none");
  EXPECT_EQ(FirstPart(7, 0, 1), Hour);
  EXPECT_FALSE(clock->Silenced());

  clock->SilenceForMinutes(60);
  ASSERT_TRUE(clock->Silenced());
  clock->SoundAgain();
  EXPECT_FALSE(clock->Silenced());
  EXPECT_EQ(FirstPart(7, 15, 1), Quarter);

  At(1, 23, 20, 0);
  Run(TickMs);
  EXPECT_EQ(clock->HushText(), "Quiet hours until 07:00");
  clock->FQuietTo = clock->FQuietFrom;
  clock->SilenceUntilQuietHoursEnd();
  EXPECT_FALSE(clock->Silenced()) << "no quiet hours, nothing to wait for";
}

// Struck early, the hour is judged by the hour it marks, not by the moment
// its intro starts; the tray tip still follows the face.
TEST_F(QuietTest, AnEarlyStruckHourKeepsTheQuietHoursOfTheHourItMarks) {
  struct Row {
    const char* name;
    int h, night;
    std::string part;
    int fileVolume;
    const char* tip;  // once the face shows the hour
  } rows[] = {
      {"the first quiet hour is held back", 22, 0, "none", 0, "Quiet hours until 07:00"},
      {"the first quiet hour at the night volume", 22, 30, Hour, 37, "Quiet hours until 07:00"},
      {"the end hour sounds by day", 7, 0, Hour, Unscaled, ""},
  };
  std::string tip;
  clock->FOnHushChange = [&](TObject*) { tip = clock->HushText(); };
  clock->FStrikeOnTheHour = true;
  Quiet("22:00", "07:00", 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clock->FNightVolume = row.night;
    starts.clear();
    At(0, row.h, 0, 0);
    ms_ -= 30000;
    Run(30000 - 100);
    if (row.part == "none") {
      EXPECT_TRUE(starts.empty());
    } else {
      ASSERT_FALSE(starts.empty()) << "started before the hour";
      EXPECT_EQ(starts.front().part, row.part);
      EXPECT_EQ(starts.front().volume, row.fileVolume);
    }
    Run(1100);
    // The parts after the intro follow in the sequencer's own time on
    // Windows, so only the intros are counted.
    EXPECT_EQ(std::count_if(starts.begin(), starts.end(), [](const Started& s) { return s.part == Hour; }),
              row.part == "none" ? 0 : 1)
        << "not asked again on the hour";
    EXPECT_EQ(tip, row.tip);
    Probe(clock).FPlayer->Stop();
    clock->StopChime();
  }

  // Next Chime while the early hour sounds: that one is cut off, and the
  // silence is for the quarter after it.
  Quiet("", "", 0);
  starts.clear();
  At(0, 15, 0, 0);
  ms_ -= 30000;
  Run(30000 - 2000);
  ASSERT_FALSE(starts.empty());
  clock->SilenceNextChime();
  EXPECT_FALSE(Probe(clock).FChimeInfo.Running);
  EXPECT_EQ(MomentText(clock->FSilencedUntil), "2026-12-18 15:16");
  EXPECT_EQ(FirstPart(15, 15), "none");
  EXPECT_EQ(FirstPart(15, 30), Quarter);
}

TEST(HushTimeTest, MomentsAndTimesOfDayReadAndWrite) {
  struct Row {
    const char* text;
    bool valid;
  } moments[] = {{"2026-12-18 15:00", true}, {"2028-02-29 00:00", true}, {"2027-02-29 00:00", false},
                 {"2026-04-31 10:00", false}, {"2026-12-18 24:00", false}, {"2026-12-18T15:00", false},
                 {"2026-12-18 15:0", false},  {"", false},                 {"tomorrow", false}};
  for (const Row& row : moments) {
    const std::int64_t at = TextToMoment(row.text);
    EXPECT_EQ(at != 0, row.valid) << row.text;
    if (row.valid) EXPECT_EQ(MomentText(at), row.text);
  }
  struct Day {
    const char* text;
    int minutes;
  } days[] = {{"22:00", 1320}, {"7:30", 450}, {"07:30", 450}, {"00:00", 0}, {"23:59", 1439},
              {"24:00", -1},   {"7:5", -1},   {"-1:00", -1},  {"", -1},     {"12:00 ", -1}};
  for (const Day& row : days) EXPECT_EQ(TextToDayTime(row.text), row.minutes) << row.text;
  EXPECT_EQ(DayTimeText(450), "07:30");
}
