// What a user of the running program reads on the screen, read back from
// the system as UTF-16 and printed in UTF-8, one line a window: every
// visible window of ours (class TocsalForm) and every dialog or message box
// (#32770), then each of its visible child controls, indented, with a "*"
// after the class of the one that has the keyboard focus: the class, the
// box on the screen (left,top,width,height), the text.
//   win32_window_texts
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string TextOf(HWND wnd) {
  wchar_t text[512] = {};
  ::GetWindowTextW(wnd, text, 512);
  return Utf8(text);
}

std::string ClassOf(HWND wnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(wnd, name, 64);
  return Utf8(name);
}

std::string BoxOf(HWND wnd) {
  RECT r = {};
  ::GetWindowRect(wnd, &r);
  char box[64];
  std::snprintf(box, sizeof box, "%ld,%ld,%ld,%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return box;
}

HWND FocusOf(HWND wnd) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(wnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

BOOL CALLBACK Child(HWND child, LPARAM focus) {
  if (!::IsWindowVisible(child)) return TRUE;
  std::printf("  %s%s %s %s\n", ClassOf(child).c_str(), child == reinterpret_cast<HWND>(focus) ? "*" : "",
              BoxOf(child).c_str(), TextOf(child).c_str());
  return TRUE;
}

BOOL CALLBACK TopLevel(HWND wnd, LPARAM) {
  const std::string cls = ClassOf(wnd);
  if (!::IsWindowVisible(wnd) || (cls != "TocsalForm" && cls != "#32770")) return TRUE;
  std::printf("%s %s %s\n", cls.c_str(), BoxOf(wnd).c_str(), TextOf(wnd).c_str());
  ::EnumChildWindows(wnd, Child, reinterpret_cast<LPARAM>(FocusOf(wnd)));
  return TRUE;
}

}  // namespace

int main() {
  ::EnumWindows(TopLevel, 0);
  std::fflush(stdout);
  return 0;
}
