// The session's end as WM_QUERYENDSESSION and WM_ENDSESSION, heard by the
// application window and the tray window. There is no lost display here.
#include "platform/session.h"

#include <functional>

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
