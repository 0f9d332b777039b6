// The coalesced call on a QTimer; without an application object every
// request runs the call.
#include "platform/linux/coalescedcall.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/guard.h"

TCoalescedCall::TCoalescedCall(int intervalMs, std::function<void()> call)
    : call_(std::move(call)), intervalMs_(intervalMs) {}

TCoalescedCall::~TCoalescedCall() { delete timer_; }

void TCoalescedCall::Request() {
  if (!QCoreApplication::instance()) {
    Guard([this] { call_(); });
    return;
  }
  if (!timer_) {
    timer_ = new QTimer;
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, [this] { IntervalEnded(); });
  }
  if (timer_->isActive()) {
    waiting_ = true;
    return;
  }
  timer_->start(intervalMs_);
  Guard([this] { call_(); });
}

void TCoalescedCall::IntervalEnded() {
  if (!waiting_) return;
  waiting_ = false;
  timer_->start(intervalMs_);
  Guard([this] { call_(); });
}
