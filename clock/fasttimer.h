#pragma once
// The clock's tick source: a thread that hands a tick to the main thread
// once more than Interval milliseconds have passed since the previous tick
// ended. Between ticks it sleeps until that deadline; the setters and a
// stop request wake it, so it never polls. The interval may change inside
// a tick: the sleep after the tick is measured with the value it leaves.
#include <atomic>
#include <functional>

#include "platform/thread.h"
#include "platform/types.h"

class TFastTimer : public TObject, private TThread {
 public:
  // The thread runs from the end of the constructor.
  TFastTimer();
  ~TFastTimer() override;

  void SetOnTimer(TNotifyEvent handler);
  bool HasOnTimer() const { return hasOnTimer_.load(); }
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_.load(); }
  // Limited to 0..1000; 0 delivers no ticks. A shorter interval wakes the
  // sleeping thread, a longer one does not.
  void SetInterval(int ms);
  int Interval() const { return interval_.load(); }

  // Main thread: runs OnTimer; a failure inside it is dropped.
  void DoTimer();
  // Main thread: stops the thread, waits for it (serving a pending
  // hand-over) and frees it. A missing timer does nothing.
  static void Release(TFastTimer*& timer);

 private:
  void Execute() override;

  TNotifyEvent onTimer_;
  std::atomic<bool> hasOnTimer_{false};
  std::atomic<bool> enabled_{true};
  std::atomic<int> interval_{1000};
  // Main thread only: DoTimer is running.
  bool inTick_ = false;
};
