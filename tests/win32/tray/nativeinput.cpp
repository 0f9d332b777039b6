/*
 * Wraps Win32 calls behind plain types, so callers pass windows as void* and need no windows.h.
 * Both text readers ask for a length, fill a string with one extra place for the terminating null,
 * then trim it.
 */
#include "tests/win32/tray/nativeinput.h"

#include <windows.h>

#include <cctype>

namespace testinput {

void PressKey(char key) {
  // Letter key codes are the uppercase ASCII values, so 'x' is sent as 'X' (0x58).
  const WORD code = key == 27 ? VK_ESCAPE : WORD(std::toupper(static_cast<unsigned char>(key)));
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = code;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, inputs, sizeof(INPUT));
}

// Posted, not sent, so the caller never waits on the thread running the menu.
void CancelMenu(void* window) { ::PostMessageA(static_cast<HWND>(window), WM_CANCELMODE, 0, 0); }

std::intptr_t SendNative(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  return ::SendMessageA(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam));
}

void* FindNative(const char* className, const char* title) { return ::FindWindowA(className, title); }

bool RaiseConsoleControl(unsigned kind) { return ::GenerateConsoleCtrlEvent(kind, 0) != FALSE; }

std::vector<std::wstring> OpenMenuTexts() {
  std::vector<std::wstring> texts;
  // #32768 is the system's menu window class; without such a window the count stays 0.
  HWND shown = ::FindWindowW(L"#32768", nullptr);
  HMENU menu = shown ? reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0)) : nullptr;
  for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
    const int length = ::GetMenuStringW(menu, UINT(i), nullptr, 0, MF_BYPOSITION);
    std::wstring text(std::size_t(length + 1), L'\0');
    ::GetMenuStringW(menu, UINT(i), text.data(), length + 1, MF_BYPOSITION);
    text.resize(std::size_t(length));
    texts.push_back(text);
  }
  return texts;
}

std::wstring WindowText(void* window) {
  const int length = ::GetWindowTextLengthW(static_cast<HWND>(window));
  std::wstring text(std::size_t(length + 1), L'\0');
  // The count really copied sets the size, as the text may have changed since it was measured.
  text.resize(std::size_t(::GetWindowTextW(static_cast<HWND>(window), text.data(), length + 1)));
  return text;
}

}  // namespace testinput
