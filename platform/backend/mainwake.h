#pragma once
// Each backend's wake-up of the main thread's event loops, under the queue
// of mainthread.h (common/mainthread.cpp).

// Main thread, from InitMainThreadCalls: makes the wake-up, whose arrival in
// any event loop of the main thread, a nested one too, calls
// RunMainThreadCalls.
void InitMainThreadWake();
// Any thread: has an event loop of the main thread call RunMainThreadCalls.
// Nothing before InitMainThreadWake.
void WakeMainThread();
// Main thread: runs the queued calls.
void RunMainThreadCalls();
