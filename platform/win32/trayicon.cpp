#include "platform/trayicon.h"

#include <functional>
#include <string>

#include "platform/instancechannel.h"
#include "platform/win32/unsupported.h"
#include "platform/winconst.h"

// --- The notification area.
bool Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATA* data) {
  ReportUnsupported("tray icons");
  return false;
}
bool NotifyIconAdded(HWND wnd, std::uint32_t id) { return false; }
std::string NotifyIconTip(HWND wnd, std::uint32_t id) { return std::string(); }
bool NotifyAreaAvailable() { return false; }
bool NotifyIconShown() { return false; }
void WatchNotifyArea(std::function<void()> changed) {}

// --- A later start asking the running instance to come into view: with the
// windows (a window message to the running instance's window).
bool ListenForLaterStarts(const std::string& key, std::function<void()> onStart) { return false; }
bool AskRunningInstanceToShow(const std::string& key) { return false; }
std::string LaterStartChannelName(const std::string& key) { return std::string(); }
void SetApplicationWindowIcon(const TBitmap& icon) {}
