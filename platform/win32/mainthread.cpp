#include "platform/mainthread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win32/postedmessages.h"
#include "platform/win32/winapi.h"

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
  std::atomic<win32::Handle> wakeWindow{nullptr};
  std::thread::id mainThread = std::this_thread::get_id();
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

void RunPending() {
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

// A worker's call reaches an event loop of the main thread, a nested one
// (a menu, a dialog) included, as a message to a message-only window.
void Wake() {
  win32::PostToReceiver(TheQueue().wakeWindow.load(), 0, 0);
}

}  // namespace

void InitMainThreadCalls() {
  Queue& q = TheQueue();
  q.mainThread = std::this_thread::get_id();
  InitPostedMessages();
  if (!q.wakeWindow) q.wakeWindow = win32::CreateReceiver([](std::uintptr_t, std::intptr_t) { RunPending(); });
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
  Wake();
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
  Wake();
}

void WaitServingMainThreadCalls(const std::function<bool()>& done) {
  Queue& q = TheQueue();
  for (;;) {
    RunPending();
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
