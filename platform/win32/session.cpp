#include "platform/session.h"
#include "platform/standardstreams.h"

#include <csignal>
#include <functional>

#include "platform/mainthread.h"
#include "platform/signals.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativetray.h"
#include "platform/winconst.h"

// --- The end of the logon: WM_QUERYENDSESSION and WM_ENDSESSION reach
// every top-level window; the application window and the backend's tray
// window (which exists even before anything is on screen) pass them on.
namespace {

std::function<bool()> queryHandler;
std::function<bool()> endHandler;
bool endDelivered = false;

bool SessionEnd(win32::NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                std::intptr_t& result) {
  if (message != WM_QUERYENDSESSION && message != WM_ENDSESSION) return false;
  if (!window || (window != win32::TrayWindow() && window != win32::NativeApplicationWindow())) return false;
  result = 0;
  try {
    if (message == WM_QUERYENDSESSION) {
      std::function<bool()> query = queryHandler;
      result = !query || query() ? 1 : 0;
    } else if (!endDelivered && endHandler) {
      // Once, though every window of ours hears it. The logon may end as
      // soon as this returns, so the program ends its own way in here.
      endDelivered = true;
      std::function<bool()> end = endHandler;
      end();
    }
  } catch (...) {
  }
  return true;
}

}  // namespace

void InstallSessionEndHandlers(std::function<bool()> onQuery, std::function<bool()> onEnd) {
  queryHandler = std::move(onQuery);
  endHandler = std::move(onEnd);
  static const bool filtered = (win32::AddMessageFilter(SessionEnd), true);
  (void)filtered;
  win32::TrayWindow();
}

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

// A Windows program of the GUI subsystem has no standard streams to guard.
void OpenClosedStandardStreams() {}
