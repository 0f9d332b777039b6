/*
 * Gives outside code a view of one clock's private fields, which works because TTocsal names this
 * class as a friend. The probe binds a reference to each field it exposes, so a write through it
 * changes the clock itself and nothing is copied. It owns nothing and must not be used after the
 * clock has gone.
 */
#pragma once
// The clock's own state, for the tests and benchmarks that drive it: none
// of the program's other parts touches it. Probe(clock).FPending = 0;
#include <array>
#include <memory>
#include <string>

#include "clock/tocsal.h"

class TTocsalProbe {
 public:
  explicit TTocsalProbe(TTocsal& clock)
      : FLoadedPart(clock.FLoadedPart),
        FPending(clock.FPending),
        FChimeInfo(clock.FChimeInfo),
        FSecondProbe(clock.FSecondProbe),
        FRedraw(clock.FRedraw),
        FChimeFile(clock.FChimeFile),
        FDragging(clock.FDragging),
        FLastMinute(clock.FLastMinute),
        FHands(clock.FHands),
        FBox(clock.FBox),
        FPlayer(clock.FPlayer),
        FTimer(clock.FTimer),
        FBuffer(clock.FBuffer),
        FFace(clock.FFace) {}

  std::string& FLoadedPart;
  int& FPending;
  TPlayChimeInfo& FChimeInfo;
  std::array<int, 4>& FSecondProbe;
  bool& FRedraw;
  std::string& FChimeFile;
  bool& FDragging;
  int& FLastMinute;
  TClockHandInfo& FHands;
  std::unique_ptr<TZipBox>& FBox;
  std::unique_ptr<TPlayMidi>& FPlayer;
  std::unique_ptr<TFastTimer>& FTimer;
  std::unique_ptr<TBitmap>& FBuffer;
  std::unique_ptr<TBitmap>& FFace;
};

// Dereferences clock without a test, so a clock must exist when this is called.
inline TTocsalProbe Probe(TTocsal* clock) { return TTocsalProbe(*clock); }
