#pragma once
// SIGTERM, SIGHUP and SIGINT (or what the system has in their place) as
// events on the main thread: onSignal runs from the main loop, never inside
// the signal's own delivery.
#include <functional>

// Blocks those signals until ReleaseTerminationSignals, so that one that
// comes during the start waits until the program can end in order instead
// of killing it. Main thread, first thing, before any other thread exists
// (threads inherit the block, which leaves the signals to the main thread).
void HoldTerminationSignals();
void ReleaseTerminationSignals();

// Main thread, after the application object exists.
void InstallTerminationSignals(std::function<void(int signal)> onSignal);
