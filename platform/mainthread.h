#pragma once
// Synchronous hand-over of calls from worker threads to the main thread: the
// worker queues the call, wakes the main loop once and blocks until the main thread has run it. Nested event loops (menus, modal
// dialogs, message boxes) serve the queue too.
#include <functional>

// Main thread, once the event loop's application object exists.
void InitMainThreadCalls();

// Any thread. On the main thread the call runs at once. Exceptions thrown by
// the call are dropped.
void RunOnMainThread(const std::function<void()>& call);

// A worker thread: queues call and returns at once. Once call has run, the
// main thread runs ended(context) and does not touch call any more, so the
// worker may let call go as soon as ended has told it so. ended must not
// throw; call must live until then.
void PostToMainThread(const std::function<void()>& call, void (*ended)(void* context), void* context);

// Main thread: runs every queued call, then waits until done() is true,
// running calls that arrive meanwhile. done is checked after each wake-up;
// NotifyMainThreadWaiters wakes it.
void WaitServingMainThreadCalls(const std::function<bool()>& done);
void NotifyMainThreadWaiters();

bool IsMainThread();
