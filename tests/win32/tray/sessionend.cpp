// Ends the logon for the running program as the system does: every
// top-level window of the program's tray window's process is asked with
// WM_QUERYENDSESSION, and then told with WM_ENDSESSION. Prints the answers.
//   win32_session_end [cancel]   (cancel: WM_ENDSESSION with FALSE)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Search {
  DWORD process;
  std::vector<HWND> windows;
};

BOOL CALLBACK Collect(HWND wnd, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  ::GetWindowThreadProcessId(wnd, &process);
  if (process == search->process) search->windows.push_back(wnd);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cancel = argc > 1 && std::strcmp(argv[1], "cancel") == 0;
  HWND tray = ::FindWindowA("TocsalTray", nullptr);
  if (!tray) {
    std::printf("no tray window\n");
    return 2;
  }
  Search search{0, {}};
  ::GetWindowThreadProcessId(tray, &search.process);
  ::EnumWindows(Collect, LPARAM(&search));
  bool mayEnd = true;
  for (HWND wnd : search.windows) {
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutA(wnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer) && !answer)
      mayEnd = false;
  }
  std::printf("windows=%u may-end=%d\n", unsigned(search.windows.size()), mayEnd ? 1 : 0);
  std::fflush(stdout);
  for (HWND wnd : search.windows) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(wnd, WM_ENDSESSION, cancel ? FALSE : TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &ignored);
  }
  return 0;
}
