#pragma once
// The system's side of what the tray tests do as a user or as the system
// would: keys pressed, messages sent to a window of the backend, console
// control events.
#include <cstdint>
#include <string>
#include <vector>

namespace testinput {

// Presses and releases the key of a letter or digit (or 27 for Escape).
void PressKey(char key);
// Ends the menu mode of the window's thread (WM_CANCELMODE posted to it).
void CancelMenu(void* window);
// SendMessage to a system window (void* is its HWND).
std::intptr_t SendNative(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// The system window with that class and title, or null.
void* FindNative(const char* className, const char* title);
// GenerateConsoleCtrlEvent to this process's console group; false when the
// system refused it (no console).
bool RaiseConsoleControl(unsigned kind);
// The entries of the popup menu open now, as the system holds them
// (GetMenuStringW); empty when none is open. From any thread of the
// process that shows it.
std::vector<std::wstring> OpenMenuTexts();
// GetWindowTextW of a system window.
std::wstring WindowText(void* window);

}  // namespace testinput
