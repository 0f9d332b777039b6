#pragma once
// The Win32 side of the window menu, the notification icon, the session's
// end and the word between two starts, in plain types, for the files that
// speak the program's own model (sysmenu.cpp, trayicon.cpp, session.cpp).
// Main thread only, except WatchConsoleControl's handler.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/native.h"

namespace win32 {

// --- Menus. A menu is the system's HMENU.
using NativeMenu = void*;

// The window's system menu as the system keeps it (not reverted); null when
// the window has none (no WS_SYSMENU).
NativeMenu SystemMenuOf(NativeWindow window);
NativeMenu NewPopupMenu();
void DestroyNativeMenu(NativeMenu menu);
// The calls themselves, with the MF_* flags the program speaks (they are the
// system's values).
bool AppendEntry(NativeMenu menu, std::uint32_t flags, std::uintptr_t id, const std::string& text);
bool RemoveEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags);
std::uint32_t EntryId(NativeMenu menu, int position);  // 0xFFFFFFFF for none
int EntryCount(NativeMenu menu);                       // -1 for no menu
int EnableEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags);
int CheckEntry(NativeMenu menu, std::uint32_t item, std::uint32_t flags);
struct NativeMenuEntry {
  std::uint32_t Id = 0;
  std::string Text;
  bool Separator = false;
  bool Grayed = false;
  bool Disabled = false;
  bool Checked = false;
  NativeMenu Submenu = nullptr;  // what an MF_POPUP entry opens
};
std::vector<NativeMenuEntry> Entries(NativeMenu menu);
// Shows the menu at (x, y) with the TPM_* alignment and button flags, owned
// by the tray window (brought to the foreground first, so that a click
// elsewhere closes it), and gives the chosen entry's identifier, 0 for none,
// -1 when the menu could not be shown.
long long TrackMenu(NativeMenu menu, std::uint32_t flags, int x, int y);

// --- The tray window: a hidden top-level window of ours, the owner of the
// notification icons and of the menus, which hears broadcasts
// ("TaskbarCreated", WM_QUERYENDSESSION). Its procedure runs the message
// filters. Made on first use; null without a display.
NativeWindow TrayWindow();
// The message a notification icon of the tray window calls back with.
constexpr unsigned NotifyCallbackMessage = 0x8000 + 0x51;  // WM_APP + 0x51
// The system's message number of "TaskbarCreated".
unsigned TaskbarCreatedMessage();

// --- Icons. A picture from 24-bit rows (blue, green, red, top row first);
// pixels of key are see-through when transparent. Null on failure.
using NativeIcon = void*;
NativeIcon MakeIcon(const std::uint8_t* rows, int width, int height, int stride, bool transparent,
                    std::uint32_t keyColourRef);
void DestroyNativeIcon(NativeIcon icon);
// Shell_NotifyIconW for the icon id of the tray window; the tip is cut to
// 63 characters. flags are NIF_*.
bool NotifyIcon(std::uint32_t message, std::uint32_t id, std::uint32_t flags, NativeIcon icon,
                const std::string& tip);
// A notice (balloon) beside the icon id of the tray window, with the NIIF_*
// flags; the texts are cut to what the record holds.
bool NotifyIconNotice(std::uint32_t id, const std::string& title, const std::string& text, std::uint32_t flags);
// For checks: the texts of the notices the shell took, in their order.
std::vector<std::string> NotifyIconNotices();
// The taskbar's notification area ("Shell_TrayWnd") exists.
bool NotifyAreaPresent();
// The icon of every window of the window's class, large and small.
void SetClassIcon(NativeWindow window, NativeIcon icon);

// --- A later start. The listening window has a class of ours and the name
// given; a later start finds it by that name and posts to it, with its
// process id, the message that Listen's handler then gets, once it has
// found that process to run as this user.
bool ListenForStarts(const std::string& name, void (*onStart)());
bool AskListener(const std::string& name);
// The user the process runs as, as a SID string; empty when unknown.
std::string ProcessUser(std::uint32_t processId);
std::uint32_t CurrentProcessId();

// --- Console control events (Ctrl+C, Ctrl+Break, the console closed, the
// logoff, the shutdown) reach handler on the system's own thread with the
// CTRL_* number. For the last three the system ends the process once the
// handler returns, so it should return only when the program has ended or
// had time to.
void WatchConsoleControl(bool (*handler)(unsigned kind));

}  // namespace win32
