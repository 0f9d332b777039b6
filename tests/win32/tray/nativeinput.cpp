#include "tests/win32/tray/nativeinput.h"

#include <windows.h>

#include <cctype>

namespace testinput {

void PressKey(char key) {
  const WORD code = key == 27 ? VK_ESCAPE : WORD(std::toupper(static_cast<unsigned char>(key)));
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = code;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, inputs, sizeof(INPUT));
}

void CancelMenu(void* window) { ::PostMessageA(static_cast<HWND>(window), WM_CANCELMODE, 0, 0); }

std::intptr_t SendNative(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  return ::SendMessageA(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam));
}

void* FindNative(const char* className, const char* title) { return ::FindWindowA(className, title); }

bool RaiseConsoleControl(unsigned kind) { return ::GenerateConsoleCtrlEvent(kind, 0) != FALSE; }

}  // namespace testinput
