#include "platform/sysmenu.h"

#include <string>
#include <vector>

#include "platform/win32/unsupported.h"
#include "platform/winconst.h"

// --- The window menu.
HMENU GetSystemMenu(HWND wnd, bool revert) { return nullptr; }
bool AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const std::string& text) { return false; }
bool RemoveMenu(HMENU menu, std::uint32_t item, std::uint32_t flags) { return false; }
std::uint32_t GetMenuItemID(HMENU menu, int position) { return NoMenuItem; }
int GetMenuItemCount(HMENU menu) { return -1; }
int EnableMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) { return -1; }
int CheckMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags) { return -1; }
bool TrackPopupMenu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner) {
  ReportUnsupported("menus");
  return false;
}
std::vector<TMenuEntry> MenuEntries(HMENU menu) { return {}; }
