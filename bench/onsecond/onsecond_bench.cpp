// How soon after the second the clock's seconds hand moves, and how soon
// after the minute a chime starts, with the clock's own timer thread on the
// real clocks (offscreen; the chime renders into memory).
//   bench_onsecond [seconds] [chimes]
// Prints, in milliseconds after the wall-clock second: when the tick that
// moved the hand began, when it had drawn the new picture, and when the
// window's paint copied it out (min / median / max over the seconds); then, for each chime, when its tick
// started the chime part after the quarter's boundary (local time shifted
// so that a quarter comes a few seconds after each round begins).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "clock/fasttimer.h"
#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/mididevice.h"
#include "platform/midisubstitutes.h"
#include "platform/ticks.h"
#include "resources/carrier.h"
#include "sound/playmidi.h"

namespace {

double RealMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Wall-clock time shifted by shiftMs, as local time (UTC: the shift is
// what matters).
double shiftMs = 0;
double ShiftedMs() { return RealMs() + shiftMs; }
TLocalTime Shifted() {
  const double ms = ShiftedMs();
  const long long whole = (long long)ms;
  const long long day = whole % 86400000LL;
  return TLocalTime{2026, 12, 18, int(day / 3600000), int(day / 60000 % 60), int(day / 1000 % 60), int(whole % 1000)};
}

void Serve(double ms) {
  const double until = RealMs() + ms;
  while (RealMs() < until) {
    Application()->ProcessMessages();
    Sleep(1);
  }
}

void Report(const char* what, std::vector<double> values) {
  if (values.empty()) {
    std::printf("%s: none\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%s: %.1f / %.1f / %.1f ms (min / median / max of %zu)\n", what, values.front(),
              values[values.size() / 2], values.back(), values.size());
}

}  // namespace

int main(int argc, char** argv) {
  Application()->Initialize("offscreen");
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int chimes = argc > 2 ? std::atoi(argv[2]) : 4;
  MidiDeviceRenderToMemory(true);
  SetLocalTimeSource(Shifted);
  TBitmap carrier;
  if (!LoadCarrierBitmap(carrier)) {
    std::printf("no carrier\n");
    return 1;
  }
  TTocsal* clock = new TTocsal(nullptr, &carrier);
  std::vector<double> began, drawn, painted, onsets;
  bool measuring = false;
  bool awaitingPaint = false;
  double movedSecond = 0;
  TNotifyEvent paint = clock->FWindow->OnPaint;
  clock->FWindow->OnPaint = [&](TObject* sender) {
    paint(sender);
    if (!awaitingPaint) return;
    awaitingPaint = false;
    painted.push_back(ShiftedMs() - movedSecond);
  };
  Probe(clock).FTimer->SetOnTimer([&](TObject*) {
    const double start = ShiftedMs();
    const auto probe = Probe(clock).FSecondProbe;
    clock->TimerTick();
    const double end = ShiftedMs();
    if (measuring && Probe(clock).FSecondProbe != probe) {
      const double second = double((long long)start / 1000 * 1000);
      began.push_back(start - second);
      drawn.push_back(end - second);
      movedSecond = second;
      awaitingPaint = true;
    }
  });
  clock->FOnChimeStatus = [&](TObject*, int& value, bool failed) {
    if (value == 0 || failed) return;
    if (Probe(clock).FChimeInfo.Played != 0) return;  // only the chime's first part
    const double ms = ShiftedMs();
    const double quarter = double((long long)(ms + 450000) / 900000 * 900000);
    onsets.push_back(ms - quarter);
  };

  // The seconds, between quarters (a chime is not idle).
  const double now = RealMs();
  const double intoQuarter = std::fmod(now, 900000.0);
  shiftMs = intoQuarter < 60000 || intoQuarter > 900000 - (seconds + 10) * 1000.0 ? 120000 - intoQuarter : 0;
  clock->FWindow->Show();
  clock->FStarting = false;
  Serve(3000);  // past the fast ticks of the start
  measuring = true;
  Serve(seconds * 1000.0);
  measuring = false;
  Report("seconds hand: tick began after the second", began);
  Report("seconds hand: new picture drawn after the second", drawn);
  Report("seconds hand: window painted after the second", painted);

  // The chimes: each round puts a quarter 6 s ahead (the synthesizer loads
  // in the five seconds before).
  for (int round = 0; round < chimes; ++round) {
    const double local = ShiftedMs();
    const double nextQuarter = (std::floor(local / 900000.0) + 1) * 900000.0;
    shiftMs += nextQuarter - 6000 - local;
    const std::size_t before = onsets.size();
    const double until = RealMs() + 9000;
    while (onsets.size() == before && RealMs() < until) Serve(5);
    Serve(300);
    if (Probe(clock).FPlayer) Probe(clock).FPlayer->Stop();
    clock->StopChime();
  }
  Report("chime: its tick started the first part after the quarter", onsets);
  clock->Release();
  SetLocalTimeSource({});
  return 0;
}
