#pragma once
// The system menu of a window: a flat list of entries, each with a command
// identifier, a text, and separator, grey, disabled and checked states, the
// operations the program knows from its window menu, and a popup that shows
// it on screen. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

class TMenuModel;
using HMENU = TMenuModel*;

// GetMenuItemID's answer for a position that holds no entry.
constexpr std::uint32_t NoMenuItem = 0xFFFFFFFF;

// The window's own menu, made on first use with the plain entries Restore,
// Minimize, a separator (identifier 0) and Close. revert puts those entries
// back and gives null, as it always has. Null for no live window. The menu
// goes with its window.
HMENU GetSystemMenu(HWND wnd, bool revert);

// A menu of no window, to open from an entry of another (MF_POPUP); null
// when none can be made. The caller frees it with DestroyMenu once no entry
// leads to it any more.
HMENU CreatePopupMenu();
// False for no menu made by CreatePopupMenu.
bool DestroyMenu(HMENU menu);

// Appends an entry: flags take MF_SEPARATOR, MF_GRAYED, MF_DISABLED,
// MF_CHECKED and MF_POPUP, with which id is the HMENU that the entry opens
// (its command identifier reads as NoMenuItem); the text of a separator is
// ignored. False for no menu.
bool AppendMenuA(HMENU menu, std::uint32_t flags, std::uintptr_t id, const std::string& text);
// Removes the entry at a position (MF_BYPOSITION) or the first one with the
// command identifier (MF_BYCOMMAND). False when there is none.
bool RemoveMenu(HMENU menu, std::uint32_t item, std::uint32_t flags);
// The command identifier at a position, or NoMenuItem.
std::uint32_t GetMenuItemID(HMENU menu, int position);
// The number of entries, or -1 for no menu.
int GetMenuItemCount(HMENU menu);
// Sets the grey and disabled states (MF_ENABLED, MF_GRAYED, MF_DISABLED) of
// the entry addressed by item and MF_BYCOMMAND or MF_BYPOSITION in flags;
// gives the previous states, or -1 when there is no such entry.
int EnableMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags);
// Sets or clears the check (MF_CHECKED, MF_UNCHECKED) in the same way;
// gives the previous check state, or -1.
int CheckMenuItem(HMENU menu, std::uint32_t item, std::uint32_t flags);

// Shows the menu at screen point (x, y) and returns when it closes; the left
// edge, the centre (TPM_CENTERALIGN) or the right edge (TPM_RIGHTALIGN) is at
// x; an entry's submenu opens beside it. Runs a nested event loop, in which posted messages and hand-overs from
// worker threads keep being served. A chosen entry reaches owner as a posted
// WM_COMMAND with its identifier as wParam. False when nothing was shown.
bool TrackPopupMenu(HMENU menu, std::uint32_t flags, int x, int y, HWND owner);

// A copy of an entry, for checks.
struct TMenuEntry {
  std::uint32_t Id = 0;
  std::string Text;
  bool Separator = false;
  bool Grayed = false;
  bool Disabled = false;
  bool Checked = false;
  HMENU Submenu = nullptr;  // the menu an MF_POPUP entry opens
};
std::vector<TMenuEntry> MenuEntries(HMENU menu);
