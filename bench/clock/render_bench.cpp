// Prints the cost of one Render of the whole clock at 100 % for each dial,
// and of one tick in which only the seconds moved (the hands drawn again
// over their old box restored from the kept face, the window asked to
// repaint what changed).
//   bench_render [runs per dial]
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "clock/fasttimer.h"
#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "itembox/zipbox.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/ticks.h"
#include "resources/carrier.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 500;
  Application()->Initialize("offscreen");
  TBitmap carrier;
  if (!LoadCarrierBitmap(carrier)) {
    std::printf("no carrier\n");
    return 1;
  }
  int second = 0;
  SetLocalTimeSource([&] { return TLocalTime{2026, 12, 18, 10, 20 + second / 60 % 20, second % 60, 2}; });
  TTocsal* clock = new TTocsal(nullptr, &carrier);
  Probe(clock).FTimer->SetEnabled(false);
  clock->FMute = true;
  clock->FStarting = false;
  const std::string dials = clock->DialList();
  std::size_t start = 0;
  while (start < dials.size()) {
    std::size_t end = dials.find("\r\n", start);
    const std::string dial = dials.substr(start, end - start);
    start = end + 2;
    clock->SetDial(dial);
    const int w = Probe(clock).FBuffer->Width();
    const int h = Probe(clock).FBuffer->Height();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) clock->Render(w, h, false);
    auto t1 = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
    std::printf("render %-12s %3dx%-3d %8.1f us\n", dial.c_str(), w, h, us);
    clock->TimerTick();
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
      ++second;
      clock->TimerTick();
    }
    t1 = std::chrono::steady_clock::now();
    us = std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
    std::printf("tick   %-12s %3dx%-3d %8.1f us (a second's move)\n", dial.c_str(), w, h, us);
  }
  clock->Release();
  SetLocalTimeSource({});
  return 0;
}
