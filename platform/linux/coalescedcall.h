#pragma once
// A call that a storm of requests cannot repeat faster than once an
// interval: the first request runs it at once, requests that come while
// the interval runs are served together by one call at its end. Main
// thread only; without an event loop every request runs the call.
#include <functional>
#include <memory>

class QTimer;

class TCoalescedCall {
 public:
  TCoalescedCall(int intervalMs, std::function<void()> call);
  ~TCoalescedCall();
  TCoalescedCall(const TCoalescedCall&) = delete;
  TCoalescedCall& operator=(const TCoalescedCall&) = delete;

  void Request();

 private:
  void IntervalEnded();

  std::function<void()> call_;
  int intervalMs_;
  QTimer* timer_ = nullptr;
  bool waiting_ = false;
};
