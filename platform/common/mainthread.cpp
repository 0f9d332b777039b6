// The queue of calls handed to the main thread (mainthread.h), for both
// backends; each wakes the main thread's loops in its own way (mainwake.h).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/backend/mainwake.h"
#include "platform/mainthread.h"

namespace {

struct Call {
  const std::function<void()>* body;
  bool done = false;
  // Set for a posted call, which the queue owns until ended has run.
  void (*ended)(void*) = nullptr;
  void* context = nullptr;
};

struct Queue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Call*> calls;
  std::thread::id mainThread = std::this_thread::get_id();
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void RunMainThreadCalls() {
  Queue& q = TheQueue();
  for (;;) {
    Call* call = nullptr;
    {
      std::lock_guard<std::mutex> hold(q.lock);
      if (q.calls.empty()) return;
      call = q.calls.front();
      q.calls.pop_front();
    }
    try {
      (*call->body)();
    } catch (...) {
    }
    if (call->ended) {
      void (*ended)(void*) = call->ended;
      void* context = call->context;
      delete call;
      ended(context);
      continue;
    }
    {
      std::lock_guard<std::mutex> hold(q.lock);
      call->done = true;
    }
    q.changed.notify_all();
  }
}

void InitMainThreadCalls() {
  TheQueue().mainThread = std::this_thread::get_id();
  InitMainThreadWake();
}

bool IsMainThread() { return std::this_thread::get_id() == TheQueue().mainThread; }

void RunOnMainThread(const std::function<void()>& body) {
  if (IsMainThread()) {
    try {
      body();
    } catch (...) {
    }
    return;
  }
  Queue& q = TheQueue();
  Call call{&body};
  std::unique_lock<std::mutex> hold(q.lock);
  q.calls.push_back(&call);
  hold.unlock();
  // Woken after the lock is free, so the main thread never blocks on it.
  q.changed.notify_all();
  WakeMainThread();
  hold.lock();
  q.changed.wait(hold, [&] { return call.done; });
}

void PostToMainThread(const std::function<void()>& body, void (*ended)(void*), void* context) {
  Queue& q = TheQueue();
  auto* call = new Call{&body};
  call->ended = ended;
  call->context = context;
  {
    std::lock_guard<std::mutex> hold(q.lock);
    q.calls.push_back(call);
  }
  // Woken after the lock is free, so the main thread never blocks on it.
  q.changed.notify_all();
  WakeMainThread();
}

void WaitServingMainThreadCalls(const std::function<bool()>& done) {
  Queue& q = TheQueue();
  for (;;) {
    RunMainThreadCalls();
    std::unique_lock<std::mutex> hold(q.lock);
    if (done()) return;
    q.changed.wait(hold, [&] { return !q.calls.empty() || done(); });
    if (q.calls.empty() && done()) return;
  }
}

void NotifyMainThreadWaiters() {
  Queue& q = TheQueue();
  { std::lock_guard<std::mutex> hold(q.lock); }
  q.changed.notify_all();
}
