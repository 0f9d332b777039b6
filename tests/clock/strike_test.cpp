// Strike on the hour: the hour's chime starts early by its intro's lead, so
// that the first stroke sounds on the hour. The real box and synthesizer
// render into memory on a simulated clock whose timer ticks as the clock
// asks, a millisecond at a time; onsets are read from the rendered audio.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "clock/fasttimer.h"
#include "clockfixture.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/streams.h"
#include "resources/carrier.h"
#include "sound/playmidi.h"
#include "support/general.h"
#include "tests/common/midireader.h"

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The intro's play length from its bytes by the test's own reader: the last
// event of the longest track through the tempo map.
double IntroSeconds(const std::string& bytes) {
  TMidiReader reader;
  if (!reader.Read(std::vector<uint8_t>(bytes.begin(), bytes.end())) || reader.Division == 0) return -1;
  std::map<uint32_t, uint32_t> tempos;
  uint32_t end = 0;
  for (const auto& track : reader.Tracks)
    for (const TMidiEvent& event : track) {
      end = std::max(end, event.Tick);
      if (event.Status == 0xFF && event.Meta == 0x51 && event.Data.size() == 3)
        tempos[event.Tick] = uint32_t(event.Data[0] << 16 | event.Data[1] << 8 | event.Data[2]);
    }
  double seconds = 0, tempo = 500000;
  uint32_t tick = 0;
  for (const auto& [at, value] : tempos) {
    if (at >= end) break;
    seconds += double(at - tick) * tempo / 1e6 / reader.Division;
    tick = at;
    tempo = value;
  }
  return seconds + double(end - tick) * tempo / 1e6 / reader.Division;
}

class StrikeTest : public RenderedChimeTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    SetTickCountSource([this] { return ticks_; });
    SetLocalTimeSource([this] { return Now(); });
    At(9, 30, 0);
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock = new TTocsal(nullptr, &carrier_);
    // The test plays the timer thread: a tick once more than the clock's
    // interval has passed since the last one ended.
    Probe(clock).FTimer->SetEnabled(false);
    clock->FStarting = false;
    clock->FOnChimeStatus = [this](TObject*, int& value, bool failed) {
      if (!failed && value != 0) starts.push_back({dayMs_, Probe(clock).FLoadedPart});
    };
  }

  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
  }

  struct Start {
    std::int64_t at;  // simulated milliseconds of the day
    std::string part;
  };

  TLocalTime Now() const {
    const std::int64_t ms = dayMs_ % (24 * 3600000LL);
    return TLocalTime{2026, 12, 18, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
  }
  static std::int64_t DayMs(int h, int m, int s) { return (h * 3600LL + m * 60 + s) * 1000; }
  void At(int h, int m, int s) { dayMs_ = DayMs(h, m, s); }
  void AtMs(std::int64_t ms) { dayMs_ = ms; }

  // Lets ms pass; the audio rendered meanwhile is kept with the time of its
  // first sample.
  void Run(std::int64_t ms) {
    for (std::int64_t done = 0; done < ms; ++done) {
      ++ticks_;
      ++dayMs_;
      MidiDeviceRenderMs(1);
      const std::uint32_t interval = std::uint32_t(Probe(clock).FTimer->Interval());
      if (interval != 0 && ticks_ - lastTick_ > interval) {
        clock->TimerTick();
        lastTick_ = ticks_;
      }
    }
  }

  // From a quiet moment before hour:minute (the minute before counted as
  // examined) to afterMs past it; gives the
  // moment itself in simulated ms (midnight as 24:00).
  std::int64_t Hear(int hour, int minute = 0, int afterMs = 4000) {
    Probe(clock).FPlayer->Stop();
    clock->StopChime();
    Probe(clock).FPending = 0;
    starts.clear();
    const std::int64_t due = hour == 0 && minute == 0 ? DayMs(24, 0, 0) : DayMs(hour, minute, 0);
    dayMs_ = due - 25000;
    Probe(clock).FLastMinute = Now().Minute;
    MidiDeviceTakeAudio();
    audioFrom_ = dayMs_;
    Run(25000 + afterMs);
    audio_ = MidiDeviceTakeAudio();
    return due;
  }

  // The first sound of the part that started at, in simulated ms of the
  // day: the first sample after the cut that reaches a tenth of the
  // loudest sample of the next 200 ms.
  double OnsetAfter(std::int64_t at) const {
    const double perMs = MidiDeviceSampleRate() / 1000.0;
    std::size_t from = std::size_t(double(at - audioFrom_) * perMs) * 2;
    const std::size_t span = std::size_t(200 * perMs) * 2;
    int peak = 0;
    for (std::size_t i = from; i < from + span && i < audio_.size(); ++i) peak = std::max(peak, std::abs(int(audio_[i])));
    for (std::size_t i = from; i < from + span && i < audio_.size(); ++i)
      if (std::abs(int(audio_[i])) * 10 >= peak) return double(audioFrom_) + double(i / 2) / perMs;
    return -1;
  }

  TTocsal* clock = nullptr;
  std::vector<Start> starts;

 private:
  std::uint32_t ticks_ = 1000;
  std::uint32_t lastTick_ = 1000;
  std::int64_t dayMs_ = 0;
  std::int64_t audioFrom_ = 0;
  std::vector<std::int16_t> audio_;
  TBitmap carrier_;
};

}  // namespace

// Every set with an intro leads by its intro's length and the same short
// gap, and its early start is minute 0 of the hour: asked once, there, and
// not again when the hour comes; midnight and noon ask for twelve.
TEST_F(StrikeTest, TheLeadIsTheIntrosLengthAndTheEarlyStartIsMinuteZero) {
  clock->FStrikeOnTheHour = true;
  int gap = -1;
  for (const std::string& set : TextLines(clock->ChimeList())) {
    SCOPED_TRACE(set);
    int intro = -1, chimes = -1, dong = -1;
    clock->FindParts(set, intro, chimes, dong);
    const int lead = clock->StrikeLeadMs(set);
    if (intro < 0) {
      EXPECT_EQ(lead, 0);
      continue;
    }
    TMemoryStream bytes;
    ASSERT_TRUE(Probe(clock).FBox->ExtractToStream(Probe(clock).FBox->Items(intro), bytes));
    const double seconds = IntroSeconds(bytes.DataString());
    ASSERT_GT(seconds, 3.0);
    const int length = int(std::lround(seconds * 1000));
    if (gap < 0) gap = lead - length;
    EXPECT_EQ(lead - length, gap) << "intro " << length << " ms";
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 30);

    clock->FChimeName = set;
    for (int hour : {15, 12, 0, 1}) {
      SCOPED_TRACE(hour);
      const std::int64_t due = hour == 0 ? DayMs(24, 0, 0) : DayMs(hour, 0, 0);
      Probe(clock).FPending = 0;
      Probe(clock).FLastMinute = 59;
      for (std::int64_t at : {due - lead - 1, due - lead, due, due + 59999}) {
        SetLocalTimeSource([at] {
          const std::int64_t ms = at % (24 * 3600000LL);
          return TLocalTime{2026, 12, 18, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
        });
        clock->RequestChime(0);
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        EXPECT_EQ(Probe(clock).FPending, at == due - lead ? -h12 : 0) << "at " << at - due << " ms from the hour";
        Probe(clock).FPending = 0;
      }
    }
  }
  EXPECT_GE(gap, 0) << "no set has an intro";
}

// Heard in the rendered audio: the hour's first stroke within 30 ms of the
// hour for intros of 5.7, 9.5 and 18.3 s; the quarter's stroke on the
// quarter; with the setting off, the intro on the hour as before.
TEST_F(StrikeTest, TheFirstStrokeSoundsOnTheHour) {
  if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
  struct Row {
    const char* set;
    int hour, minute;
    bool strike;
  } rows[] = {
      {"Westminster", 15, 0, true},    {"Westminster", 12, 0, true},  {"Succession", 15, 0, true},
      {"Succession", 12, 0, true},     {"Westminster II", 15, 0, true}, {"Westminster II", 12, 0, true},
      {"Westminster", 15, 15, true},   {"Westminster", 15, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.set) + " " + std::to_string(row.hour) + ":" + std::to_string(row.minute) +
                 (row.strike ? " early" : " on the hour"));
    clock->FStrikeOnTheHour = row.strike;
    clock->FChimeName = row.set;
    const std::int64_t due = Hear(row.hour, row.minute, row.strike ? 4000 : 12000);
    ASSERT_FALSE(starts.empty());
    const std::string intro = UpperAscii("0" + std::string(row.set) + ".mid");
    if (row.minute != 0) {
      EXPECT_NE(starts[0].part, intro);
      EXPECT_NEAR(OnsetAfter(starts[0].at), double(due), 30) << "the quarter's stroke";
      continue;
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0].part, intro);
    const int lead = clock->StrikeLeadMs(row.set);
    if (row.strike) {
      EXPECT_NEAR(double(starts[0].at), double(due - lead), 5) << "the intro starts by its lead";
      EXPECT_NEAR(OnsetAfter(starts[1].at), double(due), 30) << "the first stroke";
    } else {
      EXPECT_GE(starts[0].at, due);
      EXPECT_LE(starts[0].at, due + 52) << "the intro on the first tick of the hour";
      EXPECT_GE(OnsetAfter(starts[1].at), double(due + lead - 30)) << "the first stroke after the intro's length";
    }
  }
}

// A clock started inside the lead (or the box ticked there) chimes at once,
// from the intro's start, and the hour is not asked again when it comes.
TEST_F(StrikeTest, AClockStartedInsideTheLeadChimesAtOnceAndOnlyOnce) {
  if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
  clock->FStrikeOnTheHour = true;
  clock->FChimeName = "Westminster II";
  ASSERT_GT(clock->StrikeLeadMs("Westminster II"), 10000);
  At(14, 59, 50);
  Probe(clock).FLastMinute = -1;
  const std::int64_t started = DayMs(14, 59, 50);
  Run(60000);
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(starts[0].part, "0WESTMINSTER II.MID");
  EXPECT_LE(starts[0].at - started, 52) << "at once";
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i].part, "1WESTMINSTER II.MID") << i;
  EXPECT_EQ(starts.size(), 4u) << "one intro and three strokes";
}

// The output opens in the seconds before a chime is due, early or on its
// minute, and closes again by itself when the chime does not come.
TEST_F(StrikeTest, TheOutputOpensAheadOfTheChimeAndClosesWhenNoneComes) {
  if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
  clock->FChimeName = "Westminster";
  const int lead = clock->StrikeLeadMs("Westminster");
  struct Row {
    const char* name;
    bool strike;
    bool quiet;  // quiet hours from 11:00 hold the chime back
  } rows[] = {
      {"on the minute", false, false},
      {"early", true, false},
      {"on the minute, held back", false, true},
      {"early, held back", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clock->FStrikeOnTheHour = row.strike;
    clock->FQuietFrom = row.quiet ? 11 * 60 : -1;
    clock->FQuietTo = row.quiet ? 12 * 60 : -1;
    const std::int64_t due = DayMs(11, 0, 0) - (row.strike ? lead : 0);
    MidiDeviceShutdown();
    AtMs(due - 6000);
    Probe(clock).FLastMinute = 59;
    Run(500);
    EXPECT_FALSE(MidiDeviceAudioOpen()) << "6 s before the start";
    Run(1500);
    EXPECT_EQ(MidiDeviceAudioOpen(), !row.quiet) << "4 s before the start";
    EXPECT_TRUE(starts.empty());
    // Muted now, nothing comes: the output closes a few seconds after the
    // chime's moment.
    clock->FMute = true;
    Run(4000 + MidiDeviceIdleCloseMs + 500);
    EXPECT_FALSE(MidiDeviceAudioOpen());
    clock->FMute = false;
  }
}
