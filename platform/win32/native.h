#pragma once
// The seam between the backend's files that own native windows: the form
// and application windows (form.cpp, application.cpp) and those that
// borrow them (controls, tray, window menu, sound). It speaks in the
// system's own handles as void*, so that it can be included both beside
// <windows.h> and beside the platform headers.
#include <cstdint>

class TForm;

namespace win32 {

using NativeWindow = void*;  // the system's HWND
using NativeMessage = void*;  // the system's MSG*

// The system window of a form, or of the hidden application window; null
// while it has none. A form's window is made anew when its stay-on-top
// style changes.
NativeWindow NativeWindowOf(const TForm* form);
NativeWindow NativeApplicationWindow();

// Called by the window procedure of every native window the backend makes,
// before its own handling: a filter that returns true has handled the
// message and result is what the procedure returns (child controls'
// WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM, WM_HSCROLL and WM_CTLCOLOR*, the
// tray's callback message, WM_QUERYENDSESSION, ...).
using MessageFilter = bool (*)(NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t& result);
void AddMessageFilter(MessageFilter filter);
bool RunMessageFilters(NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t& result);

// Called by every message loop of the backend for each message before it is
// translated and dispatched: true when taken (IsDialogMessage, a menu's
// accelerator, ...).
using LoopFilter = bool (*)(NativeMessage message);
void AddLoopFilter(LoopFilter filter);
bool RunLoopFilters(NativeMessage message);

}  // namespace win32
