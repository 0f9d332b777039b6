// The tick thread and the tick's work.
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "clock/fasttimer.h"
#include "clockfixture.h"
#include "platform/mainthread.h"

namespace {

// Serves the main loop for ms milliseconds of real time.
void Serve(int ms) {
  const std::uint32_t start = GetTickCount();
  // Unsigned subtraction gives the elapsed time even when the counter wraps in between: from
  // 0xFFFFFFF0 to 0x10 it is 32 ms. The wrap test below depends on this.
  while (GetTickCount() - start < std::uint32_t(ms)) {
    // The timer's thread hands its ticks over to the main thread, and they run here. A test that
    // only sleeps leaves them waiting.
    Application()->ProcessMessages();
    Sleep(1);
  }
}

struct TimerRow {
  const char* name;
  int interval;
  bool enabled;
  bool handler;
  // The expected outcome; the three fields before it are the settings that must all allow a tick.
  bool ticks;
};

}  // namespace

TEST(FastTimer, TicksOnlyWhenEnabledWithIntervalAndHandler) {
  UsePrivateHome();
  const TimerRow rows[] = {
      {"running", 20, true, true, true},
      {"interval 0", 0, true, true, false},
      {"disabled", 20, false, true, false},
      {"no handler", 20, true, false, false},
  };
  for (const TimerRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<int> ticks{0};
    auto* timer = new TFastTimer;
    timer->SetInterval(row.interval);
    timer->SetEnabled(row.enabled);
    if (row.handler) timer->SetOnTimer([&](TObject*) { ++ticks; });
    Serve(200);
    // The handler holds a reference to this row's counter, so the timer has to be gone before the
    // counter goes out of scope. Release also sets the caller's pointer to null.
    TFastTimer::Release(timer);
    EXPECT_EQ(timer, nullptr);
    if (row.ticks) EXPECT_GE(ticks.load(), 3);
    else EXPECT_EQ(ticks.load(), 0);
  }
}

TEST(FastTimer, IntervalIsLimited) {
  UsePrivateHome();
  auto* timer = new TFastTimer;
  // Values out of range are clamped to 0 to 1000, not refused. A negative interval thus becomes 0,
  // which stops the ticks.
  timer->SetInterval(-5);
  EXPECT_EQ(timer->Interval(), 0);
  timer->SetInterval(5000);
  EXPECT_EQ(timer->Interval(), 1000);
  TFastTimer::Release(timer);
  // Release takes the pointer by reference, hence the named variable; a null one is accepted.
  TFastTimer* missing = nullptr;
  TFastTimer::Release(missing);
}

TEST(FastTimer, KeepsTickingAcrossTheTickCountWrap) {
  UsePrivateHome();
  // 100 ms before the 32-bit counter wraps.
  SetTickCountOffset(std::uint32_t(0) - (GetTickCount() + 100));
  std::atomic<int> ticks{0};
  auto* timer = new TFastTimer;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  Serve(400);
  TFastTimer::Release(timer);
  // The offset applies to the whole process, so it is put back for the tests that follow.
  SetTickCountOffset(0);
  // A timer that stalled at the wrap would have made at most five ticks in the 100 ms before it,
  // so eight prove that it went on.
  EXPECT_GE(ticks.load(), 8);
}

TEST(FastTimer, TheNextIntervalRunsFromTheEndOfALongTick) {
  UsePrivateHome();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ticks;
  auto* timer = new TFastTimer;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TObject*) {
    const std::uint32_t begin = GetTickCount();
    Sleep(30);  // longer than the interval
    ticks.emplace_back(begin, GetTickCount());
  });
  Serve(400);
  TFastTimer::Release(timer);
  ASSERT_GE(ticks.size(), 3u);
  // Measured from the start of a tick, the 20 ms would be over before the 30 ms of work end and
  // the gap would be near 0. Measured from its end, the gap must be more than the whole interval.
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GT(ticks[i].first - ticks[i - 1].second, 20u) << "tick " << i;
}

TEST(FastTimer, ReleaseCompletesAPendingHandOver) {
  UsePrivateHome();
  std::atomic<int> ticks{0};
  auto* timer = new TFastTimer;
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  // The main thread does not serve its loop: the thread's hand-over waits.
  Sleep(50);
  TFastTimer::Release(timer);
  // Nothing served the loop before, so this tick can only have run during Release.
  EXPECT_GE(ticks.load(), 1);
}

TEST_F(ClockTest, StartingClockIgnoresTicks) {
  Probe(clock).FRedraw = true;
  clock->TimerTick();
  EXPECT_TRUE(Probe(clock).FRedraw);
  // -1 means that no minute has been examined yet; a tick that is let through replaces it, as the
  // next test shows.
  EXPECT_EQ(Probe(clock).FLastMinute, -1);
}

TEST_F(ClockTest, UpdateLockHoldsRedrawsWhileChimeWorkGoesOn) {
  clock->FStarting = false;
  clock->FMute = true;  // no sound in this test
  Probe(clock).FRedraw = true;
  clock->BeginUpdate();
  clock->TimerTick();
  EXPECT_TRUE(Probe(clock).FRedraw) << "no redraw while locked";
  EXPECT_EQ(Probe(clock).FLastMinute, 8) << "the chime lookup still ran";
  clock->EndUpdate();
  // The redraw held back by the lock is not lost: the flag stays set until a tick finds the clock
  // unlocked.
  clock->TimerTick();
  EXPECT_FALSE(Probe(clock).FRedraw);
}

TEST_F(ClockTest, TheClocksTimerDrivesTicks) {
  clock->FStarting = false;
  clock->FMute = true;
  Probe(clock).FRedraw = true;
  // TimerTick is not called here, so both changes below must come from the clock's own timer.
  Serve(300);
  EXPECT_FALSE(Probe(clock).FRedraw);
  EXPECT_EQ(Probe(clock).FLastMinute, 8);
}

TEST(FastTimer, ALongerIntervalWaitsForTheSleepAShorterOneEndsIt) {
  UsePrivateHome();
  std::vector<std::uint32_t> ticks;
  auto* timer = new TFastTimer;
  timer->SetInterval(50);
  timer->SetOnTimer([&](TObject*) { ticks.push_back(GetTickCount()); });
  while (ticks.empty()) Serve(1);
  timer->SetInterval(1000);
  Serve(400);
  EXPECT_EQ(ticks.size(), 1u) << "the longer interval applies to the sleep under way";
  const std::uint32_t shortened = GetTickCount();
  // More than 20 ms have passed since the last tick, so the next one is due at once. If the sleep
  // were not cut short, it would come only when the 1000 ms are over, some 600 ms from now.
  timer->SetInterval(20);
  while (ticks.size() < 2 && GetTickCount() - shortened < 1000) Serve(1);
  TFastTimer::Release(timer);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_LE(ticks[1] - shortened, 60u) << "the shorter interval ended the sleep";
}

namespace {

// The clock's ticks delivered by the test, on a simulated tick count and
// local time: what interval each tick leaves for the next.
class PacingTest : public ClockTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because the lines below use the clock it makes.
    ClockTest::SetUp();
    SetTickCountSource([this] { return ticks_; });
    SetLocalTimeSource([this] { return TLocalTime{2026, 12, 18, 10, 8, 37, millisecond_}; });
    // With its timer disabled the clock ticks only through TickAt, yet the interval each tick sets
    // can still be read.
    Probe(clock).FTimer->SetEnabled(false);
    clock->FStarting = false;
  }
  // Runs one tick at the given millisecond of a second that stands still, and returns the interval
  // left for the next. The tick count does not move; a test advances ticks_ itself.
  int TickAt(int millisecond) {
    millisecond_ = millisecond;
    clock->TimerTick();
    return Probe(clock).FTimer->Interval();
  }
  std::uint32_t ticks_ = 5000;
  int millisecond_ = 0;
};

}  // namespace

TEST_F(PacingTest, IdleTicksLandJustPastTheSecondAndChangesBringTheFastTickBack) {
  EXPECT_EQ(TickAt(400), 50) << "the first seconds after the start tick fast";
  ticks_ += 2500;
  // The next tick comes when more than the interval has passed since this
  // one ended, in whole milliseconds: at 1 to 3 ms past the second.
  EXPECT_EQ(TickAt(400), 600);
  // The interval is what remains of the second: 1000 - 2 = 998. At 0 it is a full 1000, also the
  // longest the timer accepts.
  EXPECT_EQ(TickAt(2), 998);
  EXPECT_EQ(TickAt(0), 1000);

  struct Row {
    const char* name;
    std::function<void(TTocsal*)> change;
    // Run between the change and the next tick, to end whatever would keep the clock ticking fast,
    // such as a button still held down; null when one tick is enough.
    std::function<void(TTocsal*)> settle;
  } rows[] = {
      {"a setter's redraw", [](TTocsal* c) { c->SetEnhancedHands(!c->FEnhancedHands); }, nullptr},
      {"a chime request", [](TTocsal* c) { c->RequestChime(3); },
       [](TTocsal* c) { c->FMute = true; }},  // no sound here: the chime ends at once
      {"the end of an update lock",
       [](TTocsal* c) {
         c->BeginUpdate();
         c->EndUpdate();
       },
       nullptr},
      {"a style change", [](TTocsal* c) { c->SetStyle("Ships Bells - Standard"); }, nullptr},
      {"the defaults", [](TTocsal* c) { c->SetDefaults(); }, nullptr},
      {"a drag", [](TTocsal* c) { c->WindowMouseDown(TMouseButton::mbLeft, 0, 5, 5); },
       [](TTocsal* c) { c->WindowMouseUp(TMouseButton::mbLeft, 0, 5, 5); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the long interval, 1000 - 300 = 700, so the 50 that follows can only
    // come from the change.
    ASSERT_EQ(TickAt(300), 700);
    row.change(clock);
    EXPECT_EQ(Probe(clock).FTimer->Interval(), 50) << "at once, before any tick";
    if (row.settle) row.settle(clock);
    EXPECT_EQ(TickAt(350), 650) << "one tick serves the change, then the long interval again";
  }

  clock->BeginUpdate();
  EXPECT_EQ(TickAt(500), 50) << "a held update lock ticks fast";
  clock->EndUpdate();
  EXPECT_EQ(TickAt(550), 450);
}

TEST_F(ClockTest, TheIdleClockTicksJustPastEachSecondAndServesAChangeAtOnce) {
  // Local time runs with the real tick count, starting 400 ms into a second.
  const std::uint32_t origin = GetTickCount() - 400;
  SetLocalTimeSource([origin] {
    const std::uint32_t ms = GetTickCount() - origin;
    return TLocalTime{2026, 12, 18, 10, 8, int(ms / 1000 % 60), int(ms % 1000)};
  });
  clock->FMute = true;
  std::vector<std::uint32_t> ticks;  // milliseconds since origin
  // This replaces the clock's own handler, so it has to call TimerTick itself. The time is noted
  // first, so that the work of the tick does not count as lateness.
  Probe(clock).FTimer->SetOnTimer([&](TObject*) {
    ticks.push_back(GetTickCount() - origin);
    clock->TimerTick();
  });
  clock->FStarting = false;
  // Gives up after 3 s, so a timer that has stopped fails the test instead of hanging it.
  auto serveUntil = [&](std::size_t count) {
    const std::uint32_t start = GetTickCount();
    while (ticks.size() < count && GetTickCount() - start < 3000) Serve(1);
    return ticks.size() >= count;
  };
  // Past the fast start: the ticks a second apart.
  Serve(2600);
  const std::size_t first = ticks.size();
  ASSERT_TRUE(serveUntil(first + 3));
  for (std::size_t i = first + 1; i < first + 3; ++i) {
    // Compares whole seconds: a tick at 3002 must be followed by one in second 4. A skipped second
    // or a second tick within the same one fails.
    EXPECT_EQ(ticks[i] / 1000, ticks[i - 1] / 1000 + 1) << "tick " << i << " at " << ticks[i];
    // Never early; late only by how long the system took to wake the thread.
    EXPECT_GE(ticks[i] % 1000, 1u) << "tick " << i;
    EXPECT_LE(ticks[i] % 1000, 3u + 20u) << "tick " << i;
  }

  struct Row {
    const char* name;
    std::function<void()> change;
  } rows[] = {
      {"a setter's redraw", [&] { clock->SetEnhancedHands(!clock->FEnhancedHands); }},
      {"a chime request", [&] { clock->RequestChime(2); }},
      {"the end of an update lock",
       [&] {
         clock->BeginUpdate();
         clock->EndUpdate();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh tick fixes the position in the second: the change then comes about 300 ms into a
    // sleep of nearly 1000.
    ASSERT_TRUE(serveUntil(ticks.size() + 1));
    Serve(300);  // well inside the long sleep
    const std::size_t before = ticks.size();
    const std::uint32_t changed = GetTickCount() - origin;
    row.change();
    ASSERT_TRUE(serveUntil(before + 1));
    // Without waking the sleeping thread, the change would wait some 700 ms for the next second.
    EXPECT_LE(ticks[before] - changed, 60u);
    EXPECT_GT(Probe(clock).FTimer->Interval(), 50) << "back to the long interval after the tick that served it";
  }
}
