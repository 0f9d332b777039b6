#pragma once
// Each backend's wake-up and one-shot timer under TThread (thread.h), whose
// body common/thread.cpp gives both backends. A wake and a timer are the
// system's descriptors or handles, kept in an int each.
#include <cstdint>

// Makes both, or throws std::system_error.
void OpenThreadWaits(int& wake, int& timer);
void CloseThreadWaits(int wake, int timer);
// Any thread: a wake for the next wait.
void SignalWake(int wake);
// Takes a pending wake without waiting; whether there was one.
bool TakeWake(int wake);
// Waits up to ms milliseconds for a wake and takes it: 1 woken, 0 not
// (the time is up, or the wait was interrupted), -1 the wait failed.
int WaitForWake(int wake, std::uint32_t ms);
enum class TWoken { Nothing, Timer, Wake };
// Waits for the timer or a wake and takes what it reports; Nothing when the
// wait was interrupted.
TWoken WaitForTimerOrWake(int timer, int wake);
// Fires once, nanoseconds from now; a deadline already past fires at once.
void ArmTimer(int timer, long long nanoseconds);
// Disarms the timer and takes a firing that came meanwhile.
void DisarmTimer(int timer);
// A monotonic clock in nanoseconds.
long long MonotonicNs();
