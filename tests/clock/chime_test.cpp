// The chime scheduler against the real box and the real synthesizer
// rendering into memory, on a simulated clock: which part started when.
#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "clock/fasttimer.h"
#include "itembox/boxitem.h"
#include "itembox/zipbox.h"
#include "sound/playmidi.h"
#include "clockfixture.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "resources/carrier.h"

namespace {

// Drives the chime scheduler through simulated time and checks which parts it starts, when and how
// often. The fixture holds two counters, a tick count and a time of day; Run moves both by one
// tick, renders that much sound and then calls TimerTick. At moves the time of day alone, so a
// test can jump to another minute without disturbing measured intervals. Starts, failures and ends
// arrive through FOnChimeStatus and are compared afterwards. A typical test ticks once in the
// minute before, jumps to the minute wanted and calls RunChime.
constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int TickMs = 50;

struct Start {
  std::uint32_t at;  // simulated milliseconds since the test began
  std::string part;  // upper-cased item name
};

class ChimeTest : public RenderedChimeTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    ticks_ = 1000;
    SetTickCountSource([this] { return ticks_; });
    SetLocalTimeSource([this] { return Now(); });
    At(9, 59, 59);
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock = new TTocsal(nullptr, &carrier_);
    // The test drives the ticks itself.
    Probe(clock).FTimer->SetEnabled(false);
    clock->FStarting = false;
    // One callback carries three outcomes, and failed has to be looked at first because a failure
    // also brings a value other than 0. Without failure, such a value marks the start of a part
    // and 0 the end of the chime. Subtracting the initial 1000 makes the first tick of a test
    // count as 50.
    clock->FOnChimeStatus = [this](TObject*, int& value, bool failed) {
      if (failed) failures.push_back(value);
      else if (value != 0) starts.push_back({ticks_ - 1000, Probe(clock).FLoadedPart});
      else ends++;
    };
  }

  // Runs after a skipped SetUp too, when clock is still null. The time sources capture the
  // fixture, so they are cleared before it goes, but only once the clock that reads them has been
  // released.
  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
  }

  // The remainder wraps midnight: one tick after 23:59:59.950 the counter is 86400000 ms, which
  // reads as 00:00:00.000. The date stays the same.
  TLocalTime Now() const {
    std::int64_t ms = dayMs_ % (24 * 3600000LL);
    return TLocalTime{2026, 12, 18, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000)};
  }

  // Sets the local time; the minute before it counts as examined, so a
  // chime comes only from the minute reached.
  void At(int h, int m, int s) { dayMs_ = (h * 3600LL + m * 60 + s) * 1000; }

  // Time and sound move before TimerTick, so the tick sees a part that ended within its own 50 ms.
  // A duration that is no multiple of TickMs is rounded up: 60 ms makes two ticks.
  void Run(int ms) {
    for (int done = 0; done < ms; done += TickMs) {
      ticks_ += TickMs;
      dayMs_ += TickMs;
      MidiDeviceRenderMs(TickMs);
      clock->TimerTick();
    }
  }

  // Runs until the chime has ended (or the time is up).
  void RunChime(int maxMs = 120000) {
    // One tick comes unconditionally, because the chime is not running until a tick has noticed
    // the new minute; without it the loop below would stop at once.
    Run(TickMs);
    for (int done = 0; done < maxMs && Probe(clock).FChimeInfo.Running; done += TickMs) Run(TickMs);
  }

  std::vector<std::string> Parts() const {
    std::vector<std::string> parts;
    for (const Start& s : starts) parts.push_back(s.part);
    return parts;
  }

  TTocsal* clock = nullptr;
  std::vector<Start> starts;
  std::vector<int> failures;
  int ends = 0;

  std::uint32_t ticks_ = 1000;

 private:
  TBitmap carrier_;
  std::int64_t dayMs_ = 0;
};

// Takes head by value and returns the lengthened copy: an intro, a stroke and 3 give the intro
// followed by three strokes.
std::vector<std::string> Repeat(std::vector<std::string> head, const std::string& part, int times) {
  for (int i = 0; i < times; ++i) head.push_back(part);
  return head;
}

// quarterOff goes into FQuarter as it stands, so true there silences the quarters. An empty parts
// list means that the minute must pass without a start.
struct SequenceRow {
  const char* name;
  const char* style;
  const char* set;
  int h, m;
  bool quarterOff;
  std::vector<std::string> parts;
};

}  // namespace

TEST_F(ChimeTest, SequencesByStyleSetAndTime) {
  // The leading digit tells the parts of a set apart: 0 is the intro, 1 a single stroke, 2 a pair
  // of bells in one part. Five bells at 10:30 are therefore 2, 2, 1 in Westminster, but five
  // single strokes in Air, which has no part 2.
  const std::string W0 = "0WESTMINSTER.MID", W1 = "1WESTMINSTER.MID", W2 = "2WESTMINSTER.MID";
  const std::string A1 = "1AIR.MID", C1 = "1CLASSIC.MID";
  const SequenceRow rows[] = {
      {"15:00 intro and three strokes", "Normal", "Westminster", 15, 0, false, Repeat({W0}, W1, 3)},
      {"00:00 intro and twelve", "Normal", "Westminster", 0, 0, false, Repeat({W0}, W1, 12)},
      {"12:00 intro and twelve", "Normal", "Westminster", 12, 0, false, Repeat({W0}, W1, 12)},
      {"hour of a set without intro", "Normal", "Classic", 15, 0, false, Repeat({}, C1, 3)},
      {"quarter", "Normal", "Westminster", 10, 15, false, {W1}},
      {"quarter switched off", "Normal", "Westminster", 10, 15, true, {}},
      {"ships' bells ignore quarters", "Ships Bells - Standard", "Westminster", 10, 15, false, {}},
      {"ships' bells 10:30 with dong", "Ships Bells - Standard", "Westminster", 10, 30, false, {W2, W2, W1}},
      {"ships' bells 12:00 with dong", "Ships Bells - Standard", "Westminster", 12, 0, false, {W2, W2, W2, W2}},
      {"ships' bells without dong", "Ships Bells - Standard", "Air", 10, 30, false, Repeat({}, A1, 5)},
  };
  for (const SequenceRow& row : rows) {
    SCOPED_TRACE(row.name);
    starts.clear();
    clock->SetStyle(row.style);
    clock->FChimeName = row.set;
    clock->FQuarter = row.quarterOff;
    // Adding 23 modulo 24 steps back an hour without going negative: 15:00 is approached from
    // 14:59:59 and 00:00 from 23:59:59.
    if (row.m == 0) At((row.h + 23) % 24, 59, 59);
    else At(row.h, row.m - 1, 59);
    Run(TickMs);
    At(row.h, row.m, 0);
    RunChime();
    EXPECT_EQ(Parts(), row.parts);
    EXPECT_FALSE(Probe(clock).FChimeInfo.Running);
  }
}

TEST_F(ChimeTest, ShipsBellsCountTheWatches) {
  // Standard bells count the half hours of a four-hour watch: 18:30 is two and a half hours after
  // 16:00, so 5, and 20:00 completes the watch with 8. The British style begins again at 18:00,
  // hence 1 at 18:30 and 3 at 19:30, yet still strikes 8 at 20:00. In the morning both agree.
  struct Row {
    int h, m, standard, british;
  } rows[] = {{18, 30, 5, 1}, {19, 30, 7, 3}, {6, 30, 5, 5}, {19, 0, 6, 2}, {20, 0, 8, 8}, {0, 30, 1, 1}};
  clock->FChimeName = "Air";  // no dong part: one stroke per bell
  for (const Row& row : rows) {
    for (const char* style : {"Ships Bells - Standard", "Ships Bells - British Royal"}) {
      SCOPED_TRACE(std::to_string(row.h) + ":" + std::to_string(row.m) + " " + style);
      starts.clear();
      clock->SetStyle(style);
      if (row.m == 0) At((row.h + 23) % 24, 59, 59);
      else At(row.h, row.m - 1, 59);
      Run(TickMs);
      At(row.h, row.m, 0);
      RunChime();
      EXPECT_EQ(int(starts.size()), std::string(style).find("Royal") != std::string::npos ? row.british : row.standard);
    }
  }
}

// Five bells fall into pairs as starts 0 and 1, 2 and 3, and a lone 4. Times are taken from start
// to start, so a span across a pause also contains the stroke before it, and the gap is only a
// lower bound there.
TEST_F(ChimeTest, PairedBellsPauseByThePairGap) {
  clock->SetStyle("Ships Bells - Standard");
  clock->FChimeName = "Air";
  At(10, 29, 59);
  Run(TickMs);
  At(10, 30, 0);
  RunChime();
  ASSERT_EQ(starts.size(), 5u);
  const int first = int(starts[1].at - starts[0].at);  // the first stroke's length, to a tick
  const int gap = Probe(clock).FChimeInfo.PairGap;
  EXPECT_GE(gap, 500);
  // The pair gap is one and a half strokes. The measured stroke can be off by one tick, which the
  // factor turns into 75 ms of tolerance.
  EXPECT_NEAR(gap, 1.5 * first, 1.5 * TickMs);
  EXPECT_NEAR(int(starts[3].at - starts[2].at), first, TickMs) << "a pair is struck back to back";
  EXPECT_GE(int(starts[2].at - starts[1].at), gap) << "pause before the second pair";
  EXPECT_GE(int(starts[4].at - starts[3].at), gap) << "pause before the last bell";
}

TEST_F(ChimeTest, ChimeStartsWithinATickAndStrokesFollowBackToBack) {
  At(14, 59, 59);
  Run(TickMs);
  At(15, 0, 0);
  // The tick at 14:59:59 was number one, at 50 ms; the first tick after the jump comes at 100 ms,
  // and the chime may start at 150 ms at the latest.
  const std::uint32_t minute = 2 * TickMs;  // simulated time of 15:00:00
  RunChime();
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_LE(starts[0].at, minute + TickMs);
  // Start 0 is the intro, so the strokes are starts 1 to 3 and their spacing is measured from 1.
  const int stroke = int(starts[2].at - starts[1].at);
  EXPECT_NEAR(int(starts[3].at - starts[2].at), stroke, TickMs);
  EXPECT_GT(stroke, 1000) << "a stroke rings for its own length before the next";
}

TEST_F(ChimeTest, TheSynthesizerIsLoadedInTheSecondsBeforeAChimeOnly) {
  if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
  struct Row {
    const char* name;
    const char* style;
    bool quarterOff, mute;
    int h, m, s;
    bool loaded;
  } rows[] = {
      {"five seconds before the hour", "Normal", false, false, 12, 59, 55, true},
      {"ten seconds before the hour", "Normal", false, false, 12, 59, 50, false},
      {"before midnight", "Normal", false, false, 23, 59, 58, true},
      {"before a quarter", "Normal", false, false, 13, 14, 56, true},
      {"before a quarter switched off", "Normal", true, false, 13, 14, 56, false},
      {"muted", "Normal", false, true, 12, 59, 56, false},
      {"no chime at the next minute", "Normal", false, false, 13, 20, 56, false},
      {"ships' bells skip the quarters", "Ships Bells - Standard", false, false, 13, 14, 56, false},
      {"before ships' bells", "Ships Bells - British Royal", false, false, 13, 29, 56, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Dropping the synthesizer before each row makes the check below show what this row's single
    // tick did, not what an earlier one left loaded.
    MidiDeviceShutdown();
    ticks_ += 60000;  // past the previous row's try
    clock->SetStyle(row.style);
    clock->FQuarter = row.quarterOff;
    clock->FMute = row.mute;
    At(row.h, row.m, row.s);
    Run(TickMs);
    EXPECT_EQ(MidiDeviceSynthLoaded(), row.loaded);
  }
  clock->FMute = false;
  clock->FQuarter = false;
  clock->SetStyle("Normal");

  // Tried once per chime: without a soundfont the ticks that follow do not
  // build and drop a synthesizer each.
  MidiDeviceShutdown();
  MidiDeviceSetSoundFontFile("/nonexistent/none.sf2");
  ticks_ += 60000;
  At(9, 59, 55);
  Run(TickMs);
  EXPECT_FALSE(MidiDeviceSynthLoaded());
  // The soundfont is set once for the whole suite, so it is put back here for the tests that
  // follow as well as for the next check.
  MidiDeviceSetSoundFontFile(SoundFont);
  // Ends at 9:59:59.050, still short of the hour, so the lead is the same one in which the first
  // try failed.
  Run(4 * 1000);
  EXPECT_FALSE(MidiDeviceSynthLoaded()) << "tried again within the same chime's lead";

  // Loaded ahead, the chime still sounds from its first tick.
  starts.clear();
  At(12, 59, 55);
  ticks_ += 60000;
  // Stops at 12:59:59.950, one tick before the hour. The first tick of RunChime then reaches
  // 13:00:00 exactly, which gives the intro and one stroke.
  Run(4950);
  EXPECT_TRUE(MidiDeviceSynthLoaded());
  EXPECT_TRUE(starts.empty());
  RunChime();
  EXPECT_EQ(Parts(), (std::vector<std::string>{"0WESTMINSTER.MID", "1WESTMINSTER.MID"}));
}

TEST_F(ChimeTest, RequestsAreLimitedAndMadeNegative) {
  struct Row {
    int value, pending;
  } rows[] = {{7, -7}, {-7, -7}, {20, -12}, {-20, -12}, {1, -1}};
  // No tick runs between the requests, so FPending is read just as RequestChime left it: the size
  // is capped at 12 and the sign always comes out negative.
  for (const Row& row : rows) {
    clock->RequestChime(row.value);
    EXPECT_EQ(Probe(clock).FPending, row.pending) << row.value;
  }
}

TEST_F(ChimeTest, ANewRequestCutsTheChimeAtTheNextTick) {
  At(14, 59, 59);
  Run(TickMs);
  At(15, 0, 0);
  Run(2000);
  ASSERT_EQ(Parts(), std::vector<std::string>{"0WESTMINSTER.MID"});
  clock->FChimeName = "Air";
  clock->RequestChime(1);  // an intro and one stroke of another set
  Run(TickMs);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].part, "0AIR.MID");
  // The intro started on the first tick of the 2000 ms run; the request came
  // on its last tick, 1950 ms later: the next tick starts the new chime.
  EXPECT_EQ(starts[1].at - starts[0].at, 2000u) << "cut at the very next tick";
}

TEST_F(ChimeTest, MutingStopsTheChimeAndMissedQuartersStayMissed) {
  At(14, 59, 59);
  Run(TickMs);
  At(15, 0, 0);
  Run(1000);
  ASSERT_TRUE(clock->IsPlaying());
  clock->FMute = true;
  Run(TickMs);
  EXPECT_FALSE(clock->IsPlaying());
  EXPECT_FALSE(Probe(clock).FChimeInfo.Running);
  starts.clear();
  At(15, 14, 59);
  Run(2 * TickMs);
  At(15, 15, 0);
  Run(1000);  // the quarter passes muted
  clock->FMute = false;
  // Reaches 15:15:31, still inside the quarter's own minute, so a chime held back while muted
  // would have the chance to show up.
  Run(30000);
  EXPECT_TRUE(starts.empty());
}

TEST_F(ChimeTest, OneChimePerMinuteWhateverTheTicks) {
  At(10, 14, 59);
  Run(TickMs);
  At(10, 15, 0);
  // Makes 1180 ticks, all of them within 10:15; each could start the quarter again if the minute
  // were not remembered as done.
  Run(59000);
  EXPECT_EQ(Parts(), std::vector<std::string>{"1WESTMINSTER.MID"});
}

TEST_F(ChimeTest, ASetWithoutPartsFailsAndReports) {
  clock->FChimeName = "No Such Set";
  At(14, 59, 59);
  Run(TickMs);
  At(15, 0, 0);
  RunChime();
  EXPECT_TRUE(starts.empty());
  // One failure only: the missing intro ends the attempt, and the three strokes are not tried and
  // reported one by one.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], 3) << "intro missing: reported with the strokes to come";
  EXPECT_GE(ends, 1);
}

TEST_F(ChimeTest, AStyleChangeRestartsTheChimeInTheNewStyle) {
  At(11, 59, 59);
  Run(TickMs);
  At(12, 0, 0);
  Run(1000);
  ASSERT_EQ(Parts(), std::vector<std::string>{"0WESTMINSTER.MID"});
  clock->SetStyle("ships bells - standard");
  EXPECT_EQ(clock->FStyleName, "Ships Bells - Standard");
  RunChime();
  // The intro in the list is the one already begun; the new style adds none. Six pairs make the
  // twelve strokes of the interrupted hour, not the eight bells that a chime begun at 12:00 in
  // this style would strike.
  EXPECT_EQ(Parts(), Repeat({"0WESTMINSTER.MID"}, "2WESTMINSTER.MID", 6));
}

TEST_F(ChimeTest, TheChimeFileIsWrittenOnceForARunOfStrokes) {
  At(14, 59, 59);
  Run(TickMs);
  At(15, 0, 0);
  // Until the first stroke has started.
  while (starts.size() < 2) Run(TickMs);
  // The intro is another part than the strokes, so the file's time may be set back only once the
  // first stroke has started. The two strokes left must then play the file as it stands.
  const std::string file = Probe(clock).FChimeFile;
  struct utimbuf old {946684800, 946684800};  // 2000-01-01: a rewrite would renew it
  ASSERT_EQ(utime(file.c_str(), &old), 0);
  RunChime();
  ASSERT_EQ(starts.size(), 4u);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 946684800);
}

TEST_F(ChimeTest, EveryPartIsAudibleAndRingsOutWithinItsLength) {
  if (!MidiDeviceRendersAudio()) GTEST_SKIP() << "the sequencer's audio is not this process's own here";
  // A name of its own keeps the extracted parts apart from the file the clock plays from.
  const std::string file = Probe(clock).FChimeFile + ".part";
  for (int i = 0; i < Probe(clock).FBox->Count(); ++i) {
    TBoxItem* item = Probe(clock).FBox->Items(i);
    if (item->pName.find(".mid") == std::string::npos) continue;
    SCOPED_TRACE(item->pName);
    ASSERT_TRUE(Probe(clock).FBox->ExtractToFile(item, file, true));
    TPlayMidi player;
    // Empties the buffer, so that the peak and the tail below belong to this part alone.
    MidiDeviceTakeAudio();
    ASSERT_TRUE(player.PlayFile(file, true));
    int ms = 0;
    // The limit turns a part whose end goes unnoticed into a failed check instead of an endless
    // loop.
    while (player.Playing && ms < 20000) {
      MidiDeviceRenderMs(TickMs);
      ms += TickMs;
    }
    EXPECT_FALSE(player.Playing) << "the end is noticed within 20 s";
    std::vector<std::int16_t> audio = MidiDeviceTakeAudio();
    int peak = 0;
    // Widened to int, because the magnitude of -32768 does not fit into 16 bits.
    for (std::int16_t s : audio) peak = std::max(peak, std::abs(int(s)));
    // A tenth of a second of frames, times two samples per frame: at a rate of 44100 that is 8820
    // values.
    EXPECT_GT(peak, 1000) << "audible";
    // The last 100 ms before the end: the bell has rung out.
    const std::size_t tail = std::size_t(MidiDeviceSampleRate() / 10 * 2);
    ASSERT_GT(audio.size(), tail);
    double sum = 0;
    // Squares are summed as doubles, since a few loud samples squared would already overflow an
    // int.
    for (std::size_t k = audio.size() - tail; k < audio.size(); ++k) sum += double(audio[k]) * audio[k];
    const double rms = std::sqrt(sum / double(tail));
    EXPECT_LT(rms, 0.05 * peak) << "still ringing at the end of the part";
    player.Stop();
  }
}
