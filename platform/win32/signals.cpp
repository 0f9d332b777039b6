// Termination signals as console control events, handed to the main
// thread.
#include "platform/signals.h"

#include <csignal>
#include <functional>

#include "platform/mainthread.h"
#include "platform/win32/system/nativetray.h"

// --- Console control events as termination signals: Ctrl+C and Ctrl+Break
// as SIGINT, the console's closing as SIGHUP, the logoff and the shutdown as
// SIGTERM. They come on a thread of the system's and are handed to the main
// thread; held ones wait there until they are released.
namespace {

std::function<void(int)> signalHandler;
bool held = false;
int pending = 0;

int SignalOf(unsigned kind) {
  switch (kind) {
    case 0:  // CTRL_C_EVENT
    case 1:  // CTRL_BREAK_EVENT
      return SIGINT;
    case 2:  // CTRL_CLOSE_EVENT
      return 1;  // SIGHUP
    default:  // CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      return SIGTERM;
  }
}

void Deliver(int signal) {
  if (held) {
    pending = signal;
    return;
  }
  std::function<void(int)> handler = signalHandler;
  if (handler) handler(signal);
}

bool OnConsoleControl(unsigned kind) {
  const int signal = SignalOf(kind);
  // Waits for the main thread: the process must not end (as it does once
  // this returns, for the last three) before the program has ended in order.
  RunOnMainThread([signal] { Deliver(signal); });
  return true;
}

}  // namespace

void HoldTerminationSignals() { held = true; }

void ReleaseTerminationSignals() {
  held = false;
  if (pending) {
    const int signal = pending;
    pending = 0;
    Deliver(signal);
  }
}

void InstallTerminationSignals(std::function<void(int signal)> onSignal) {
  signalHandler = std::move(onSignal);
  win32::WatchConsoleControl(OnConsoleControl);
}
