// A week of the clock engine on a simulated clock, through TimerTick, with
// the real player rendering into memory: both daylight-saving changes of
// Central European time, the system time set back an hour and forward a day,
// and the tick counter's wrap-around. Every hour and quarter chimes exactly
// once, with the right strokes, nothing is made up for a jump forward, and
// memory stays flat.
//
// What is right at the jumps: the scheduler examines each minute once, by its
// minute number, on the local time it reads. A repeated hour (the autumn
// change, the clock set back) is a new pass over those minutes and chimes
// again; a skipped hour (the spring change, the clock set forward) is never
// seen and nothing is made up for it.
//
// Ticks are 50 ms apart around every quarter and while a chime sounds or
// rings out; in between the simulation steps 10 seconds at a time, so every
// minute boundary still passes through TimerTick.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clock/fasttimer.h"
#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/bitmap.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "resources/carrier.h"
#include "tests/common/testhome.h"

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr std::int64_t Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
constexpr int TickMs = 50;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOCSAL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TOCSAL_TEST_ASAN)
constexpr bool BuiltWithAddressSanitizer = true;
#else
constexpr bool BuiltWithAddressSanitizer = false;
#endif

// Civil dates from days since 1970-01-01 and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

// 01:00 UTC on the last Sunday of a 31-day month: when summer time starts
// (March) and ends (October) throughout the European Union.
std::int64_t ChangeUtc(int year, int month) {
  std::int64_t last = DaysFromCivil(year, month, 31);
  last -= (last + 4) % 7;  // 1970-01-01 was a Thursday; 0 is a Sunday
  return last * Day + 1 * Hour;
}

// Central European time: UTC+1, UTC+2 in summer.
std::int64_t BerlinOffset(std::int64_t utc) {
  int y, m, d;
  CivilFromDays(utc / Day, y, m, d);
  return utc >= ChangeUtc(y, 3) && utc < ChangeUtc(y, 10) ? 2 * Hour : 1 * Hour;
}

TLocalTime Civil(std::int64_t ms) {
  TLocalTime t;
  CivilFromDays(ms / Day, t.Year, t.Month, t.Day);
  const std::int64_t inDay = ms % Day;
  t.Hour = int(inDay / Hour);
  t.Minute = int(inDay / Minute % 60);
  t.Second = int(inDay / Second % 60);
  t.Millisecond = int(inDay % Second);
  return t;
}

// A local wall-clock time given with its UTC offset in hours, as UTC.
std::int64_t Utc(int y, int mo, int d, int h, int mi, int offsetHours) {
  return DaysFromCivil(y, mo, d) * Day + h * Hour + mi * Minute - offsetHours * Hour;
}

std::string Label(const TLocalTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute);
  return text;
}

struct Chime {
  std::string at;  // local time when its first part started
  std::vector<std::string> parts;
  int peak = 0;  // loudest sample while it sounded
  bool operator==(const Chime& other) const { return at == other.at && parts == other.parts; }
};

void PrintTo(const Chime& c, std::ostream* out) {
  *out << c.at << " [" << c.parts.size() << " parts:";
  for (const std::string& p : c.parts) *out << " " << p;
  *out << "]";
}

// What a wall clock that strikes on the local time it shows must sound for
// a pass over local minutes [from, to): the hour with the intro and h12
// strokes, each quarter one stroke.
void ExpectPass(std::vector<Chime>& out, std::int64_t fromLocal, std::int64_t toLocal) {
  for (std::int64_t t = (fromLocal + Minute - 1) / Minute * Minute; t < toLocal; t += Minute) {
    const TLocalTime local = Civil(t);
    if (local.Minute % 15 != 0) continue;
    Chime c{Label(local), {}};
    if (local.Minute == 0) {
      int h12 = local.Hour > 12 ? local.Hour - 12 : local.Hour;
      if (h12 == 0) h12 = 12;
      c.parts.push_back("0WESTMINSTER.MID");
      c.parts.insert(c.parts.end(), h12, "1WESTMINSTER.MID");
    } else {
      c.parts.push_back("1WESTMINSTER.MID");
    }
    out.push_back(c);
  }
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A change of the system time, at a moment of the simulated UTC.
struct Jump {
  std::int64_t atUtc;
  std::int64_t by;
};

class LongRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SoundFont)) GTEST_SKIP() << "no " << SoundFont;
    home_ = StartWithTestHome("longrun");
    MidiDeviceSetSoundFontFile(SoundFont);
    MidiDeviceRenderToMemory(true);
    SetTickCountSource([this] { return std::uint32_t(tickBase_ + std::uint64_t(uptime_)); });
    SetLocalTimeSource([this] { return Civil(utc_ + BerlinOffset(utc_)); });
    ASSERT_TRUE(LoadCarrierBitmap(carrier_));
    clock = new TTocsal(nullptr, &carrier_);
    Probe(clock).FTimer->SetEnabled(false);  // the test delivers the ticks
    clock->FStarting = false;
    clock->FOnChimeStatus = [this](TObject*, int& value, bool failed) {
      if (failed) failures++;
      else if (value == 0) current_ = nullptr;
      else {
        if (!current_) {
          chimes.push_back({Label(Local()), {}});
          current_ = &chimes.back();
        }
        current_->parts.push_back(Probe(clock).FLoadedPart);
      }
    };
  }

  void TearDown() override {
    if (clock) clock->Release();
    clock = nullptr;
    SetLocalTimeSource({});
    SetTickCountSource({});
    MidiDeviceRenderToMemory(false);
    RemoveTestHome(home_);
  }

  TLocalTime Local() const { return Civil(utc_ + BerlinOffset(utc_)); }

  // Whether 50 ms ticks are needed now: a chime pending, sounding or ringing
  // out, or a quarter less than two seconds away.
  bool Busy() const {
    if (Probe(clock).FPending != 0 || Probe(clock).FChimeInfo.Running || clock->IsPlaying() || MidiDeviceAudioOpen()) return true;
    const TLocalTime t = Local();
    return t.Minute % 15 == 14 && t.Second >= 58;
  }

  // One tick after ms more milliseconds; the sound of a chime is rendered
  // as it goes.
  void Step(std::int64_t ms) {
    uptime_ += ms;
    utc_ += ms;
    if (MidiDeviceAudioOpen() || clock->IsPlaying()) {
      MidiDeviceRenderMs(int(ms));
      for (std::int16_t s : MidiDeviceTakeAudio())
        if (current_ && std::abs(int(s)) > current_->peak) current_->peak = std::abs(int(s));
    }
    clock->TimerTick();
    ticks++;
  }

  // Runs until the uptime reaches untilUptime, applying the jumps whose
  // moment has come.
  void RunUntil(std::int64_t untilUptime, std::vector<Jump>& jumps) {
    while (uptime_ < untilUptime) {
      for (Jump& j : jumps)
        if (j.by != 0 && utc_ >= j.atUtc) {
          utc_ += j.by;
          j.by = 0;
        }
      if (Busy()) {
        Step(TickMs);
        continue;
      }
      // To the next 10-second mark of the clock, never past a jump.
      std::int64_t step = 10 * Second - utc_ % (10 * Second);
      for (const Jump& j : jumps)
        if (j.by != 0 && j.atUtc > utc_) step = std::min(step, j.atUtc - utc_);
      Step(std::min(step, untilUptime - uptime_));
    }
  }

  TTocsal* clock = nullptr;
  std::vector<Chime> chimes;
  int failures = 0;
  long ticks = 0;
  std::int64_t utc_ = 0;
  std::int64_t uptime_ = 0;
  // The 32-bit tick counter wraps about 30 hours into the week.
  std::uint64_t tickBase_ = 0x100000000ULL - 30 * Hour;

 private:
  TBitmap carrier_;
  std::string home_;
  Chime* current_ = nullptr;
};

}  // namespace

TEST_F(LongRun, AWeekWithBothSummerTimeChangesAndTwoJumpsOfTheSystemTime) {
  // Saturday 28 March 2026, midnight, winter time; summer time starts on
  // Sunday at 02:00 (to 03:00) and ends on 25 October at 03:00 (to 02:00).
  const std::int64_t start = Utc(2026, 3, 28, 0, 0, 1);
  const std::int64_t back = Utc(2026, 3, 30, 10, 20, 2);     // Monday 10:20 set back to 09:20
  const std::int64_t ahead = Utc(2026, 3, 31, 12, 10, 2);    // Tuesday 12:10 set on to Wednesday 12:10
  const std::int64_t autumn = Utc(2026, 4, 1, 18, 5, 2);     // Wednesday 18:05 set on to 24 October 18:05
  const std::int64_t autumnTo = Utc(2026, 10, 24, 18, 5, 2);
  std::vector<Jump> jumps = {{back, -Hour}, {ahead, Day}, {autumn, autumnTo - autumn}};
  ASSERT_EQ(ChangeUtc(2026, 3), Utc(2026, 3, 29, 2, 0, 1));
  ASSERT_EQ(ChangeUtc(2026, 10), Utc(2026, 10, 25, 3, 0, 2));
  utc_ = start;

  // The uptime at each jump, for the expected passes over local time.
  const std::int64_t upBack = back - start;
  const std::int64_t upAhead = upBack + (ahead - (back - Hour));
  const std::int64_t upAutumn = upAhead + (autumn - (ahead + Day));
  const std::int64_t week = 7 * Day;
  const std::int64_t endUtc = autumnTo + (week - upAutumn);
  auto local = [](std::int64_t utc) { return utc + BerlinOffset(utc); };

  std::vector<Chime> expected;
  // Saturday to the spring change: 00:00 CET (the first tick's minute 0
  // counts: the clock has examined no minute yet) up to 02:00 Sunday.
  ExpectPass(expected, local(start), local(ChangeUtc(2026, 3) - 1) + 1);
  // From 03:00 summer time (02:00 to 02:59 never happen) to Monday 10:20.
  ExpectPass(expected, local(ChangeUtc(2026, 3)), local(back));
  // Set back: 09:20 to 10:20 again, then on to Tuesday 12:10.
  ExpectPass(expected, local(back - Hour), local(ahead));
  // Set on a day: Wednesday 12:10 to 18:05; nothing of Tuesday 12:15 to
  // Wednesday 12:05 is made up.
  ExpectPass(expected, local(ahead + Day), local(autumn));
  // 24 October 18:05 to the autumn change at 03:00 summer time.
  ExpectPass(expected, local(autumnTo), local(ChangeUtc(2026, 10) - 1) + 1);
  // 02:00 winter time: the hour from 02:00 comes round again, to the last
  // tick (a full hour, whose chime is let ring out).
  ExpectPass(expected, local(ChangeUtc(2026, 10)), local(endUtc) + 1);

  const auto began = std::chrono::steady_clock::now();
  RunUntil(Day, jumps);
  // Both figures with the chime rung out and the stream closed, when the
  // synthesizer has been let go.
  while (Busy()) Step(TickMs);
  const long dayOneKb = ResidentKb();
  const std::size_t dayOneChimes = chimes.size();
  RunUntil(week, jumps);
  ASSERT_EQ(utc_, endUtc);
  while (Busy()) Step(TickMs);
  const long daySevenKb = ResidentKb();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(chimes.size(), expected.size());
  for (std::size_t i = 0; i < std::min(chimes.size(), expected.size()); ++i)
    if (!(chimes[i] == expected[i])) {
      ADD_FAILURE() << "chime " << i << ": " << ::testing::PrintToString(chimes[i]) << ", expected "
                    << ::testing::PrintToString(expected[i]);
      break;
    }
  int silent = 0;
  for (const Chime& c : chimes) silent += c.peak < 1000;
  EXPECT_EQ(silent, 0) << "chimes that made no sound";

  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (const Chime& c : chimes) n += c.at.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("2026-03-29 02:"), 0) << "the hour skipped in spring";
  EXPECT_EQ(count("2026-03-29 03:00"), 1);
  EXPECT_EQ(count("2026-10-25 02:00"), 2) << "the hour repeated in autumn strikes again";
  EXPECT_EQ(count("2026-10-25 02:"), 8);
  EXPECT_EQ(count("2026-10-25 03:00"), 1);
  EXPECT_EQ(count("2026-03-30 10:00"), 2) << "the hour set back strikes again";
  EXPECT_EQ(count("2026-03-30 09:30"), 2);
  EXPECT_EQ(count("2026-03-30 10:15"), 2);
  EXPECT_EQ(count("2026-03-30 10:30"), 1);
  EXPECT_EQ(count("2026-03-31 12:15"), 0) << "nothing made up after the jump ahead";
  EXPECT_EQ(count("2026-03-31 13:"), 0);
  EXPECT_EQ(count("2026-04-01 12:00"), 0);
  EXPECT_EQ(count("2026-04-01 12:15"), 1);
  EXPECT_EQ(count("2026-04-01 18:"), 1) << "18:00 only, then the jump at 18:05";
  EXPECT_EQ(count("2026-10-24 18:"), 3) << "18:15 to 18:45 after the jump";

  // The first day loads the synthesizer and the item box's tunes; after
  // that six more days may cost no more than a little heap. Under
  // AddressSanitizer the figure is the sanitizer's: its quarantine keeps
  // freed blocks for hundreds of megabytes and the shadow grows with them,
  // and LeakSanitizer checks what the process keeps instead.
  if (!BuiltWithAddressSanitizer) {
    EXPECT_LE(daySevenKb, dayOneKb + 4096) << "resident memory grew from " << dayOneKb << " kB to " << daySevenKb << " kB";
  }
  std::printf("[ figures  ] %zu chimes (%zu on day 1), %ld ticks, resident %ld kB after day 1 and %ld kB after day 7, "
              "%.1f s\n", chimes.size(), dayOneChimes, ticks, dayOneKb, daySevenKb, seconds);
}
